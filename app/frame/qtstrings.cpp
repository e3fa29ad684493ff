/*
 * Converts between byte strings and QString so that bytes that are not well-formed UTF-8 survive a
 * round trip. Q finds the first malformed byte: a fully valid text takes the plain conversion,
 * otherwise each bad byte b becomes the unit 0xDC00+b. S turns each lone unit in U+DC80..U+DCFF
 * back into its byte and converts the runs between them as UTF-8.
 */
#include "qtstrings.h"

namespace {

// The length of the well-formed UTF-8 character at text[i], or 0.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = at(i);
    if (c < 0x80)
        return 1;
    std::size_t n = 0;
    char32_t min = 0, code = 0;
    // The lead byte fixes the length. For example, 0xC3 0xA9 gives n=2 and code (0x03<<6)|0x29 =
    // 0xE9, which is at least min 0x80, so its length is 2.
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        min = 0x80;
        code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        min = 0x800;
        code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        min = 0x10000;
        code = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed.
    if (i + n > text.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (at(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and numbers past Unicode are no characters.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return n;
}

bool IsEscapedByte(char16_t unit) {
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

} // namespace

QString Q(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t n = Utf8Length(text, i);
        if (n == 0)
            break;
        i += n;
    }
    if (i == text.size())
        return QString::fromStdString(text);
    QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(i));
    while (i < text.size()) {
        const std::size_t n = Utf8Length(text, i);
        if (n == 0) {
            // Bytes below 0x80 are always valid, so a bad byte is 0x80..0xFF and lands in
            // U+DC80..U+DCFF; byte 0xFF becomes U+DCFF.
            out += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(text[i])));
            ++i;
        } else {
            out += QString::fromUtf8(text.data() + i, static_cast<qsizetype>(n));
            i += n;
        }
    }
    return out;
}

std::string S(const QString& text) {
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    auto lone = [&](qsizetype k) {
        // A low surrogate with no high one before it.
        return IsEscapedByte(units[k]) && (k == 0 || !QChar::isHighSurrogate(units[k - 1]));
    };
    qsizetype first = 0;
    while (first < size && !lone(first))
        ++first;
    if (first == size)
        return text.toStdString();
    std::string out = text.left(first).toStdString();
    qsizetype start = first;
    // k runs to size inclusive so that the last run is flushed without appending a byte.
    for (qsizetype k = first; k <= size; ++k) {
        if (k < size && !lone(k))
            continue;
        out += text.mid(start, k - start).toStdString();
        if (k < size)
            out += static_cast<char>(units[k] - 0xDC00);
        start = k + 1;
    }
    return out;
}

std::vector<std::string> ToStdLines(const QStringList& lines) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& line : lines)
        out.push_back(S(line));
    return out;
}

QStringList ToQtLines(const std::vector<std::string>& lines) {
    QStringList out;
    out.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines)
        out << Q(line);
    return out;
}
