/*
 * Performs one HTTP GET with libcurl and works out which proxy the environment sets for an
 * address. HttpGet drives an easy handle inside a multi handle in 100 ms waits. OnBody, OnHeader
 * and OnProgress share an OrvikTransfer whose flags record why they stopped the transfer, and
 * FailureOf reads those flags before curl's own code. ProxyForUrl, with NoProxyNames and
 * InAddressRange, follows curl's environment rules so that NameProxyAtFault can name the proxy
 * behind a failure. WithoutProxySecrets and ProxyForDisplay keep the proxy's user name and
 * password out of messages.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using OrvikClock = std::chrono::steady_clock;

// How long one wait of the transfer loop may last; the progress callback,
// which looks at the cancel flag, runs after each.
constexpr int kSliceMs = 100;
constexpr long kMaxRedirects = 5;

void InitCurlOnce()
{
    static std::once_flag once;
    // call_once runs curl_global_init a single time, even when several threads start exchanges at
    // once; it is never undone.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// CURLU_NON_SUPPORT_SCHEME lets an address with a scheme curl was not built for still parse, so
// its scheme can be read. Null when curl rejects the text.
std::unique_ptr<CURLU, CurlUrlDeleter> ParseUrl(const std::string& text)
{
    std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
    if (!url ||
        curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return nullptr;
    return url;
}

// "" when the part is absent, as for the port of an address that names none.
std::string UrlPart(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text)
        return std::string();
    std::string value(text);
    curl_free(text);
    return value;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A numeric host inside "address[/bits]"; no bits (or all) is the address
// itself.
bool InAddressRange(const std::string& host, int family, std::string range)
{
    const unsigned all = family == AF_INET ? 32 : 128;
    unsigned bits = all;
    const std::size_t slash = range.find('/');
    if (slash != std::string::npos) {
        bits = static_cast<unsigned>(std::atoi(range.c_str() + slash + 1));
        range.resize(slash);
        // atoi gives 0 for an unreadable length, so "/0" and "/x" both demand the whole address.
        if (bits == 0)
            bits = all;
    }
    unsigned char address[16];
    unsigned char network[16];
    if (bits > all || inet_pton(family, host.c_str(), address) != 1 ||
        inet_pton(family, range.c_str(), network) != 1)
        return false;
    const unsigned bytes = bits / 8;
    const unsigned rest = bits % 8;
    if (std::memcmp(address, network, bytes) != 0)
        return false;
    const auto mask = static_cast<unsigned char>(0xFF << (8 - rest));
    return rest == 0 || ((address[bytes] ^ network[bytes]) & mask) == 0;
}

// Whether the no_proxy list names the host: "*", the host, a domain above
// it, or an address range holding it.
bool NoProxyNames(const std::string& no_proxy, std::string host)
{
    if (no_proxy.empty())
        return false;
    if (no_proxy == "*")
        return true;
    int family = 0;
    // A bracketed host is IPv6 and is compared as an address. A name loses a final dot, so
    // "example.com." is compared as "example.com".
    if (!host.empty() && host.front() == '[') {
        host = host.substr(1, host.find(']') - 1);
        family = AF_INET6;
    } else {
        unsigned char address[4];
        if (inet_pton(AF_INET, host.c_str(), address) == 1)
            family = AF_INET;
        else if (!host.empty() && host.back() == '.')
            host.pop_back();
    }
    host = Lower(host);
    std::size_t start = 0;
    while (start < no_proxy.size()) {
        // Entries are split at spaces, tabs and commas; empty pieces from repeated separators are
        // skipped.
        const std::size_t end = no_proxy.find_first_of(" \t,", start);
        std::string token = no_proxy.substr(start, end - start);
        start = end == std::string::npos ? no_proxy.size() : end + 1;
        if (token.empty())
            continue;
        // An address host is compared only with ranges; a name entry fails inet_pton there and
        // never matches.
        if (family != 0) {
            if (InAddressRange(host, family, token))
                return true;
            continue;
        }
        // An entry loses a final and a leading dot, so ".example.com" matches example.com itself
        // and a.example.com. The check for a '.' before the suffix keeps badexample.com from
        // matching.
        if (token.back() == '.')
            token.pop_back();
        if (!token.empty() && token.front() == '.')
            token.erase(0, 1);
        token = Lower(token);
        if (token == host || (token.size() < host.size() &&
                              host.compare(host.size() - token.size(), token.size(), token) == 0 &&
                              host[host.size() - token.size() - 1] == '.'))
            return true;
    }
    return false;
}

// State the callbacks share for one exchange. easy lets the progress callback ask for the connect
// time. The three flags say which callback stopped the transfer, since curl then reports only a
// generic abort. last_activity is the clock for the idle limit.
struct OrvikTransfer {
    CURL* easy = nullptr;
    const OrvikHttpLimits* limits = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    std::string body;
    bool too_large = false;
    bool idle = false;
    bool cancelled = false;
    OrvikClock::time_point last_activity = OrvikClock::now();
};

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<OrvikTransfer*>(user);
    const size_t bytes = size * count;
    transfer->last_activity = OrvikClock::now();
    // The chunk is refused whole, so body keeps its previous size: with 65536 allowed, 65000 held
    // and 1000 arriving, 66000 is over the limit and body stays at 65000.
    if (transfer->body.size() + bytes > transfer->limits->max_body) {
        transfer->too_large = true;
        return 0; // ends the transfer
    }
    transfer->body.append(data, bytes);
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<OrvikTransfer*>(user);
    const size_t bytes = size * count;
    transfer->last_activity = OrvikClock::now();
    // A redirect's body is not the answer: a new status line starts afresh.
    if (bytes >= 5 && std::memcmp(data, "HTTP/", 5) == 0)
        transfer->body.clear();
    return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<OrvikTransfer*>(user);
    // A nonzero return makes curl abort the transfer; the flag tells FailureOf why.
    if (*transfer->cancel) {
        transfer->cancelled = true;
        return 1;
    }
    // Silence counts from the connection on; before it the connect limit
    // applies.
    curl_off_t connected = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_CONNECT_TIME_T, &connected);
    const auto now = OrvikClock::now();
    if (connected == 0) {
        transfer->last_activity = now;
        return 0;
    }
    if (now - transfer->last_activity > std::chrono::milliseconds(transfer->limits->idle_ms)) {
        transfer->idle = true;
        return 1;
    }
    return 0;
}

OrvikHttpFailure FailureOf(CURLcode code, const OrvikTransfer& transfer)
{
    // The flags are tested first because an exchange stopped by a callback arrives with curl's
    // write or abort code, which would otherwise map to Other. A cancel outranks silence, and
    // silence outranks size.
    if (transfer.cancelled)
        return OrvikHttpFailure::Cancelled;
    if (transfer.idle)
        return OrvikHttpFailure::Timeout;
    if (transfer.too_large)
        return OrvikHttpFailure::TooLarge;
    switch (code) {
    case CURLE_OK:
        return OrvikHttpFailure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return OrvikHttpFailure::Lookup;
    case CURLE_COULDNT_CONNECT:
        return OrvikHttpFailure::Connect;
    case CURLE_OPERATION_TIMEDOUT:
        return OrvikHttpFailure::Timeout;
    // Set through CURLOPT_MAXFILESIZE_LARGE, which refuses a reply whose announced length is over
    // max_body.
    case CURLE_FILESIZE_EXCEEDED:
        return OrvikHttpFailure::TooLarge;
    default:
        return OrvikHttpFailure::Other;
    }
}

std::string ErrorText(CURLcode code, CURL* easy, const char* buffer)
{
    // The system's reason says more than curl's summary ("Connection
    // refused" rather than "Couldn't connect to server").
    long os_error = 0;
    if (code == CURLE_COULDNT_CONNECT &&
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &os_error) == CURLE_OK && os_error != 0)
        return std::strerror(static_cast<int>(os_error));
    // The error buffer starts zeroed, so an empty one means curl wrote no detail, and its generic
    // text for the code is used.
    if (buffer[0] != '\0')
        return buffer;
    return curl_easy_strerror(code);
}

// A proxy without a scheme is an HTTP proxy.
std::string WithScheme(const std::string& proxy)
{
    return proxy.find("://") == std::string::npos ? "http://" + proxy : proxy;
}

// The proxy named for the failure when the exchange never got past it: its
// name could not be found, it could not be reached, or it failed itself.
void NameProxyAtFault(CURLcode code, CURL* easy, const std::string& url, OrvikHttpResult& result)
{
    // With no redirect and no connection made, a connect failure or timeout happened on the way to
    // the first address's proxy.
    long redirects = 0;
    curl_off_t connected = 0;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
    // After a redirect another proxy may have been asked than the first
    // address's.
    const bool first_connection =
        redirects == 0 && connected == 0 &&
        (code == CURLE_COULDNT_CONNECT || code == CURLE_OPERATION_TIMEDOUT);
    // The choice is worked out again from the process environment for the first address; when none
    // applies, the result is left unchanged.
    const OrvikProxyChoice choice =
        ProxyForUrl(url, [](const char* name) { return std::getenv(name); });
    if (choice.variable.empty())
        return;
    // Whatever the failure, no text shown may hold the setting's secrets.
    result.error = WithoutProxySecrets(result.error, choice.value);
    // Only a proxy that could not be resolved, that failed itself, or that was never reached is
    // named; other failures keep only the scrubbed text.
    if (code != CURLE_COULDNT_RESOLVE_PROXY && code != CURLE_PROXY && !first_connection)
        return;
    result.proxy = ProxyForDisplay(choice.value);
    result.proxy_variable = choice.variable;
    // curl says so as if the proxy could not be found.
    result.proxy_malformed = !ParseUrl(WithScheme(choice.value));
}

} // namespace

OrvikProxyChoice ProxyForUrl(const std::string& url,
                             const std::function<const char*(const char*)>& lookup)
{
    const auto parsed = ParseUrl(url);
    if (!parsed)
        return OrvikProxyChoice();
    const std::string scheme = Lower(UrlPart(parsed.get(), CURLUPART_SCHEME));
    const char* no_proxy = lookup("no_proxy");
    if (!no_proxy)
        no_proxy = lookup("NO_PROXY");
    // no_proxy is checked before any proxy variable. A no_proxy that is set but empty keeps
    // NO_PROXY from being read and excludes nothing.
    if (no_proxy && NoProxyNames(no_proxy, UrlPart(parsed.get(), CURLUPART_HOST)))
        return OrvikProxyChoice();
    // HTTP_PROXY is never read: a CGI program gets it from a request header.
    std::string variable = scheme + "_proxy";
    const char* value = lookup(variable.c_str());
    // For an https address with https_proxy unset and HTTPS_PROXY set, variable ends as
    // "HTTPS_PROXY". A lower-case variable set to "" stops the search here, and the check after
    // the loop then gives no proxy.
    if (!value && variable != "http_proxy") {
        std::transform(variable.begin(), variable.end(), variable.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        value = lookup(variable.c_str());
    }
    // The loop looks only while nothing has been found, so variable names the one whose value is
    // returned.
    for (const char* all : {"all_proxy", "ALL_PROXY"}) {
        if (value)
            break;
        variable = all;
        value = lookup(all);
    }
    if (!value || !*value)
        return OrvikProxyChoice();
    return OrvikProxyChoice{variable, value};
}

std::string ProxyForDisplay(const std::string& value)
{
    const auto parsed = ParseUrl(WithScheme(value));
    if (!parsed) {
        const std::size_t at = value.rfind('@');
        return at == std::string::npos ? value : value.substr(at + 1);
    }
    std::string shown =
        UrlPart(parsed.get(), CURLUPART_SCHEME) + "://" + UrlPart(parsed.get(), CURLUPART_HOST);
    const std::string port = UrlPart(parsed.get(), CURLUPART_PORT);
    if (!port.empty())
        shown += ":" + port;
    return shown;
}

OrvikHttpResult HttpGet(const std::string& url, const OrvikHttpLimits& limits,
                        const std::atomic<bool>& cancel)
{
    InitCurlOnce();
    OrvikHttpResult result;
    std::unique_ptr<CURL, CurlEasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, CurlMultiDeleter> multi(curl_multi_init());
    // curl adds "Accept: */*" unless told not to.
    std::unique_ptr<curl_slist, CurlListDeleter> headers(curl_slist_append(nullptr, "Accept:"));
    if (!easy || !multi || !headers) {
        result.failure = OrvikHttpFailure::Other;
        result.error = "The network library could not be started.";
        return result;
    }

    OrvikTransfer transfer;
    transfer.easy = easy.get();
    transfer.limits = &limits;
    transfer.cancel = &cancel;
    char error_buffer[CURL_ERROR_SIZE] = {};
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Both the first request and every redirect are limited to http and https, so a redirect to
    // another scheme fails as Other.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    // CURLOPT_NOSIGNAL keeps curl from using signals for its own timeouts.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_ms));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total_ms));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
    // Progress callbacks are off unless this is set to 0. Turning them on is what lets OnProgress
    // see a cancel or silence.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error_buffer);

    // The multi interface, so that the waits are short and the progress
    // callback sees a cancel at once (the easy one waits up to a second).
    curl_multi_add_handle(multi.get(), e);
    CURLcode code = CURLE_OK;
    int running = 1;
    // A multi error stops the loop with CURLE_FAILED_INIT, which reaches the caller as Other.
    while (running > 0) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running > 0)
            curl_multi_poll(multi.get(), nullptr, 0, kSliceMs, nullptr);
    }
    int queued = 0;
    // Only the finished message for this handle sets code; without one, code keeps its previous
    // value.
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == e)
            code = message->data.result;
    }
    // Read before the handle leaves the multi handle. After redirects it is the last response's
    // status, and 0 when none came.
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &result.status);
    curl_multi_remove_handle(multi.get(), e);

    result.failure = FailureOf(code, transfer);
    result.body = std::move(transfer.body);
    switch (result.failure) {
    case OrvikHttpFailure::None:
        break;
    case OrvikHttpFailure::Cancelled:
        result.error = "Cancelled.";
        break;
    case OrvikHttpFailure::Timeout:
        // The idle limit and curl's own connect and total limits all map to Timeout; only
        // transfer.idle tells them apart.
        result.error = transfer.idle ? "The server fell silent." : "Time ran out.";
        break;
    case OrvikHttpFailure::TooLarge:
        result.error = "The reply is too large.";
        break;
    default:
        result.error = ErrorText(code, e, error_buffer);
        break;
    }
    // Every failure except a cancel goes through NameProxyAtFault, which also scrubs the proxy
    // setting's secrets from the text.
    if (result.failure != OrvikHttpFailure::None && result.failure != OrvikHttpFailure::Cancelled)
        NameProxyAtFault(code, e, url, result);
    return result;
}

std::string WithoutProxySecrets(const std::string& text, const std::string& setting)
{
    if (setting.empty())
        return text;
    // The whole setting goes first, so it is replaced before its pieces are looked for.
    std::vector<std::string> secrets = {setting};
    // The user information ends at the last '@' before the path: a password
    // may hold '@', '#', '/' or ':' that a parser would cut it at.
    const std::size_t scheme = setting.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t at = setting.rfind('@');
    if (at != std::string::npos && at > start) {
        const std::string user_info = setting.substr(start, at - start);
        secrets.push_back(user_info);
        const std::size_t colon = user_info.find(':');
        if (colon != std::string::npos && colon + 1 < user_info.size())
            secrets.push_back(user_info.substr(colon + 1));
        if (colon != 0)
            secrets.push_back(user_info.substr(0, colon));
    }
    std::string scrubbed = text;
    for (const std::string& secret : secrets) {
        // The search resumes three characters after each hit, past the "***" just written.
        for (std::size_t found = scrubbed.find(secret); found != std::string::npos;
             found = scrubbed.find(secret, found + 3))
            scrubbed.replace(found, secret.size(), "***");
    }
    return scrubbed;
}
