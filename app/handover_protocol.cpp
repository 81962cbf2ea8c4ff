/*
 * Encodes the hand-over messages as byte strings and parses them back from a stream that arrives
 * in pieces. Each encoder writes a code byte, then every part as a four-byte little-endian length
 * followed by its bytes. OrvikHandOverReader appends incoming bytes to one buffer. Feed checks
 * each header as soon as it is whole, and breaks the reader on an unknown code or an oversized
 * part. Next then cuts whole messages off the front. HandOverFormatFor picks the format a path
 * travels in, and HandOverPath reads it back.
 */
#include "app/handover_protocol.h"

#include <wx/strconv.h>

namespace {

constexpr std::size_t kLengthSize = 4;

void AppendLength(std::string& out, std::size_t length)
{
    // Writes the four low-order bytes of the length, least significant first: 300 becomes 2C 01 00
    // 00.
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((length >> shift) & 0xFF);
}

void AppendPart(std::string& out, const std::string& part)
{
    AppendLength(out, part.size());
    out += part;
}

// The part length stored at the offset; nullopt while its bytes have not all
// come.
std::optional<std::uint32_t> PartLengthAt(const std::string& buffer, std::size_t offset)
{
    if (buffer.size() < offset + kLengthSize)
        return std::nullopt;
    std::uint32_t length = 0;
    // Reassembles the little-endian value: 2C 01 00 00 gives 0x2C | 0x01 << 8 = 300. The unsigned
    // char cast keeps bytes above 0x7F from sign-extending into the high bits.
    for (std::size_t i = 0; i < kLengthSize; ++i)
        length |= static_cast<std::uint32_t>(static_cast<unsigned char>(buffer[offset + i]))
                  << (8 * i);
    return length;
}

// Whether the bytes are UTF-8 as the standard has it (no overlong forms, no
// surrogates, nothing past U+10FFFF).
bool IsValidUtf8(const std::string& bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end is invalid: E2 82 as the last two bytes needs index i + 2,
        // which is past the end.
        if (i + extra >= bytes.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // smallest[extra] is the least value each sequence length may carry. E0 80 80 decodes to
        // 0, below 0x800, and is refused as overlong. ED A0 80 decodes to U+D800, a surrogate.
        const std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// The bytes before the first zero unit of the given width.
std::string UpToZero(const std::string& data, std::size_t unit)
{
    // Steps in whole units from the start, so only aligned units count. At width 2, 41 00 00 42
    // has the units 41 00 and 00 42, neither of them zero, so all four bytes come back.
    for (std::size_t i = 0; i + unit <= data.size(); i += unit) {
        if (data.compare(i, unit, std::string(unit, '\0')) == 0)
            return data.substr(0, i);
    }
    return data.substr(0, data.size() - data.size() % unit);
}

} // namespace

std::string EncodeHandOverConnect(const std::string& topic)
{
    std::string out(1, static_cast<char>(OrvikHandOverCode::Connect));
    AppendPart(out, topic);
    return out;
}

std::string EncodeHandOverPoke(const std::string& item, int format, const std::string& data)
{
    // Same layout that LengthAt measures: code, item part, one format byte, data part. Item
    // OpenFile with 5 data bytes gives 1 + 4 + 8 + 1 + 4 + 5 = 23 bytes.
    std::string out(1, static_cast<char>(OrvikHandOverCode::Poke));
    AppendPart(out, item);
    out += static_cast<char>(format);
    AppendPart(out, data);
    return out;
}

std::string EncodeHandOverDisconnect()
{
    return std::string(1, static_cast<char>(OrvikHandOverCode::Disconnect));
}

bool OrvikHandOverReader::Feed(const char* bytes, std::size_t count)
{
    // A broken reader has already emptied its buffer and takes nothing more, so the stream never
    // resumes after bad input.
    if (m_broken)
        return false;
    m_buffer.append(bytes, count);
    // Every message header that has come is checked now, so a length over
    // the cap is refused before its bytes are waited for or kept.
    std::size_t offset = 0;
    while (offset < m_buffer.size()) {
        const std::optional<std::size_t> length = LengthAt(offset);
        if (!length) {
            m_broken = true;
            m_buffer.clear();
            return false;
        }
        // 0 means the next header is still partial; the walk stops and those bytes wait for the
        // next Feed.
        if (*length == 0)
            break;
        offset += *length;
    }
    return true;
}

std::optional<OrvikHandOverMessage> OrvikHandOverReader::Next()
{
    if (m_broken || m_buffer.empty())
        return std::nullopt;
    const std::optional<std::size_t> length = LengthAt(0);
    // Zero, or a length beyond what the buffer holds, means the first message is still incomplete
    // and waits for more bytes.
    if (!length || *length == 0 || *length > m_buffer.size())
        return std::nullopt;
    OrvikHandOverMessage message;
    message.code = static_cast<OrvikHandOverCode>(m_buffer[0]);
    if (message.code != OrvikHandOverCode::Disconnect) {
        // LengthAt returned a nonzero length, so the text length, and for a poke the data length,
        // are present in the buffer and both dereferences hold values.
        const std::uint32_t text_length = *PartLengthAt(m_buffer, 1);
        message.text = m_buffer.substr(1 + kLengthSize, text_length);
        if (message.code == OrvikHandOverCode::Poke) {
            const std::size_t format_at = 1 + kLengthSize + text_length;
            message.format = static_cast<unsigned char>(m_buffer[format_at]);
            const std::uint32_t data_length = *PartLengthAt(m_buffer, format_at + 1);
            message.data = m_buffer.substr(format_at + 1 + kLengthSize, data_length);
        }
    }
    m_buffer.erase(0, *length);
    return message;
}

// Measures a message from its header alone. For a poke at offset 0 with text length 8 and data
// length 5, text_end is 13 and the result is 13 + 1 + 4 + 5 - 0 = 23.
std::optional<std::size_t> OrvikHandOverReader::LengthAt(std::size_t offset) const
{
    const auto code = static_cast<OrvikHandOverCode>(m_buffer[offset]);
    if (code == OrvikHandOverCode::Disconnect)
        return 1;
    if (code != OrvikHandOverCode::Connect && code != OrvikHandOverCode::Poke)
        return std::nullopt;
    const std::optional<std::uint32_t> text_length = PartLengthAt(m_buffer, offset + 1);
    if (!text_length)
        return 0;
    // Each part is capped from its header, so a claimed length of 4 GiB is refused before any of
    // its bytes are buffered.
    if (*text_length > kHandOverMaxPart)
        return std::nullopt;
    const std::size_t text_end = offset + 1 + kLengthSize + *text_length;
    if (code == OrvikHandOverCode::Connect)
        return text_end - offset;
    // The format byte, then the data.
    const std::optional<std::uint32_t> data_length = PartLengthAt(m_buffer, text_end + 1);
    if (!data_length)
        return 0;
    if (*data_length > kHandOverMaxPart)
        return std::nullopt;
    return text_end + 1 + kLengthSize + *data_length - offset;
}

std::optional<wxString> HandOverPath(int format, const std::string& data)
{
    switch (format) {
    case kHandOverFormatText:
    case kHandOverFormatOemText:
    case kHandOverFormatFileName:
    case kHandOverFormatUtf8: {
        // UTF-8 is what the file system holds for any name that is valid
        // UTF-8; the file-name conversion keeps the bytes of any other.
        const std::string bytes = UpToZero(data, 1);
        return wxString(bytes.c_str(), *wxConvFileName, bytes.size());
    }
    case kHandOverFormatUtf16: {
        const std::string units = UpToZero(data, 2);
        return wxString(units.c_str(), wxMBConvUTF16(), units.size());
    }
    case kHandOverFormatUtf32: {
        const std::string units = UpToZero(data, 4);
        return wxString(units.c_str(), wxMBConvUTF32(), units.size());
    }
    default:
        return std::nullopt;
    }
}

int HandOverFormatFor(const std::string& path_bytes)
{
    // Bytes that are valid UTF-8 go as format 17 and any others as 15. HandOverPath reads both of
    // them back through the file-name conversion.
    return IsValidUtf8(path_bytes) ? kHandOverFormatUtf8 : kHandOverFormatFileName;
}
