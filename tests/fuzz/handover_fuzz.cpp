// The hand-over reader from any bytes, coming in pieces of any size: it
// reads the same messages as from one piece (fewer from one piece that
// holds a fault, which drops what came with it), each message is the bytes it
// came as, a refused stream keeps nothing and yields nothing more, and a
// poke's path names the bytes that were sent.
#include "app/handover_protocol.h"
#include "platform/paths.h"

#include "fuzz_support.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string Encoded(const OrvikHandOverMessage& message)
{
    switch (message.code) {
    case OrvikHandOverCode::Connect:
        return EncodeHandOverConnect(message.text);
    case OrvikHandOverCode::Poke:
        return EncodeHandOverPoke(message.text, message.format, message.data);
    default:
        return EncodeHandOverDisconnect();
    }
}

// Feeds the stream in the given pieces, taking the messages as they come.
std::vector<OrvikHandOverMessage> ReadInPieces(const std::string& stream,
                                               const std::vector<std::size_t>& pieces, bool* broken)
{
    OrvikHandOverReader reader;
    std::vector<OrvikHandOverMessage> messages;
    std::size_t at = 0;
    for (std::size_t i = 0; at < stream.size(); ++i) {
        const std::size_t count =
            std::min(stream.size() - at, pieces.empty() ? stream.size() : pieces[i % pieces.size()]);
        const bool taken = reader.Feed(stream.data() + at, count);
        FUZZ_CHECK(taken == !reader.Broken());
        at += count;
        while (auto message = reader.Next())
            messages.push_back(*message);
        if (reader.Broken()) {
            FUZZ_CHECK(!reader.Feed("\x0b", 1) && !reader.Next());
            break;
        }
    }
    *broken = reader.Broken();
    return messages;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool kept = (KeepFileNameBytes(), true);
    (void)kept;
    orvik_fuzz::FuzzInput input(data, size);
    std::vector<std::size_t> pieces;
    for (int i = input.IntInRange(0, 8); i > 0; --i)
        pieces.push_back(static_cast<std::size_t>(input.IntInRange(1, 64)));
    const std::string stream = input.Rest();

    bool whole_broken = false;
    bool pieces_broken = false;
    const std::vector<OrvikHandOverMessage> whole = ReadInPieces(stream, {}, &whole_broken);
    const std::vector<OrvikHandOverMessage> split = ReadInPieces(stream, pieces, &pieces_broken);
    FUZZ_CHECK(whole_broken == pieces_broken);
    // A stream found broken is dropped with what it still held: read at
    // once, the messages before the fault go too; in pieces, those already
    // taken stay taken.
    FUZZ_CHECK(whole_broken ? whole.size() <= split.size() : whole.size() == split.size());

    std::string again;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const OrvikHandOverMessage& message = whole[i];
        FUZZ_CHECK(message.text.size() <= kHandOverMaxPart &&
                   message.data.size() <= kHandOverMaxPart);
        const std::string bytes = Encoded(message);
        FUZZ_CHECK(bytes == Encoded(split[i]));
        again += bytes;

        if (message.code != OrvikHandOverCode::Poke)
            continue;
        const std::optional<wxString> path = HandOverPath(message.format, message.data);
        if (!path)
            continue;
        FUZZ_CHECK(path->Find(wxUniChar(0)) == wxNOT_FOUND);
        if (message.format == kHandOverFormatFileName || message.format == kHandOverFormatUtf8) {
            const std::string sent = message.data.substr(0, message.data.find('\0'));
            FUZZ_CHECK(std::string(path->fn_str()) == sent);
        }
    }
    // The messages are the stream's first bytes, as they came.
    FUZZ_CHECK(stream.compare(0, again.size(), again) == 0);
    return 0;
}
