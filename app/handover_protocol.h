// The messages of the hand-over between two starts, laid out as the
// framework's socket IPC lays them out, so that this build and a running
// instance of an older one understand each other: a code byte, then the
// code's parts; a text or a block of data is a 32-bit little-endian length
// followed by that many bytes.
//
//   connect:    10, topic           answered by one byte: 10 taken, 9 refused
//   poke:       3, item, format byte, data
//   disconnect: 11
//
// Both sides read what the other sends with OrvikHandOverReader, which
// refuses a length over the cap before it waits for (or keeps) the bytes.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

enum class OrvikHandOverCode : std::uint8_t {
    Poke = 3,
    Fail = 9,
    Connect = 10,
    Disconnect = 11,
};

// The largest text or data block either side accepts: far more than a path.
inline constexpr std::size_t kHandOverMaxPart = 1024 * 1024;

// The framework's data formats that matter here (wxIPCFormat's values).
inline constexpr int kHandOverFormatText = 1;      // bytes of the local encoding
inline constexpr int kHandOverFormatOemText = 7;   // the same
inline constexpr int kHandOverFormatUtf16 = 13;    // native byte order
inline constexpr int kHandOverFormatFileName = 15; // a path's bytes, as the file system has them
inline constexpr int kHandOverFormatUtf8 = 17;     // UTF-8 text
inline constexpr int kHandOverFormatUtf32 = 18;    // native byte order

std::string EncodeHandOverConnect(const std::string& topic);
std::string EncodeHandOverPoke(const std::string& item, int format, const std::string& data);
std::string EncodeHandOverDisconnect();

struct OrvikHandOverMessage {
    OrvikHandOverCode code = OrvikHandOverCode::Disconnect;
    std::string text; // the topic of a connect, the item of a poke
    int format = 0;   // of a poke
    std::string data; // of a poke
};

// Reads the messages of one connection from bytes that come in pieces of
// any size.
class OrvikHandOverReader {
public:
    // Takes the bytes that came; false once the stream holds something this
    // side does not speak (a code other than connect, poke and disconnect, a
    // length over kHandOverMaxPart). The reader then stays broken and keeps
    // nothing more.
    bool Feed(const char* bytes, std::size_t count);
    // The next whole message, in the order they came.
    std::optional<OrvikHandOverMessage> Next();
    bool Broken() const { return m_broken; }

private:
    // The length of the whole message starting at the offset of the buffer;
    // 0 while more bytes are needed to tell, nullopt when it is not
    // acceptable.
    std::optional<std::size_t> LengthAt(std::size_t offset) const;

    std::string m_buffer;
    bool m_broken = false;
};

// The path a poke's data names: the text up to its first zero, read for the
// formats that carry text (a path's bytes as the file system has them, not
// only valid UTF-8); nullopt for any other format.
std::optional<wxString> HandOverPath(int format, const std::string& data);
// How a path's bytes travel: as UTF-8 text when they are valid UTF-8, which
// every build reads, else as file-system bytes.
int HandOverFormatFor(const std::string& path_bytes);
