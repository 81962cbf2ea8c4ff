#include "platform/http_client.h"

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

using OrvikClock = std::chrono::steady_clock;

// How long one wait of the transfer loop may last; the progress callback,
// which looks at the cancel flag, runs after each.
constexpr int kSliceMs = 100;
constexpr long kMaxRedirects = 5;

void InitCurlOnce()
{
    static std::once_flag once;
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
    if (buffer[0] != '\0')
        return buffer;
    return curl_easy_strerror(code);
}

} // namespace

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
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_ms));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total_ms));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error_buffer);

    // The multi interface, so that the waits are short and the progress
    // callback sees a cancel at once (the easy one waits up to a second).
    curl_multi_add_handle(multi.get(), e);
    CURLcode code = CURLE_OK;
    int running = 1;
    while (running > 0) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running > 0)
            curl_multi_poll(multi.get(), nullptr, 0, kSliceMs, nullptr);
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == e)
            code = message->data.result;
    }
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
        result.error = transfer.idle ? "The server fell silent." : "Time ran out.";
        break;
    case OrvikHttpFailure::TooLarge:
        result.error = "The reply is too large.";
        break;
    default:
        result.error = ErrorText(code, e, error_buffer);
        break;
    }
    return result;
}
