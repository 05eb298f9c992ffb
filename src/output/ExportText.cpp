/*
 * Writes the exported list as an XML document or an XHTML page, and escapes text for XML content.
 * Each writer writes its header in Begin, one record per Row and its footer in End, in that order.
 * TMarkupWriter collects CR LF lines in a buffer and sends the buffer to the sink at the end of
 * the header, of each record and of the footer. A record is driven by a static table of column
 * tags that holds member pointers into TExportRow; std::visit picks the Element overload for text,
 * optional number or number. AppendXMLText escapes &, < and >, drops control characters other than
 * tab, LF and CR, and replaces malformed UTF-8.
 */
#include <span>
#include <string_view>
#include <variant>

#include "base/Utf8.h"
#include "output/ExportWriters.h"

namespace {

// Appended in place of each byte that does not start a valid UTF-8 sequence.
constexpr std::string_view ReplacementChar = "\xEF\xBF\xBD";

// Tab, LF and CR are the only characters below 0x20 that XML 1.0 allows; every other control byte
// is dropped.
bool AllowedControl(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\r';
}

void AppendInteger(std::string& out, int64_t value) {
    out += std::to_string(value);
}

// One column of a record, by the element name that holds it.
struct TColumnTag {
    std::string_view Name;
    // A variant of member pointers lets one table mix text columns, columns that may be Null and
    // plain numbers.
    std::variant<std::string TExportRow::*, std::optional<int64_t> TExportRow::*, int64_t TExportRow::*>
        Column;
};

// Builds CR LF lines and element lines "<name>value</name>", and sends them to the sink in blocks.
class TMarkupWriter : public TExportWriter {
protected:
    explicit TMarkupWriter(TByteSink& sink) : Sink(sink) {}
    // One record: the line open, an element line per tag, the line close; sent as one block.
    void Record(std::string_view open, std::span<const TColumnTag> tags, std::string_view close,
                const TExportRow& row) {
        // Eight spaces nest each element under the four-space record line.
        static constexpr std::string_view In = "        ";
        Line(open);
        for (const TColumnTag& tag : tags)
            std::visit([&](auto column) { Element(In, tag.Name, row.*column); }, tag.Column);
        Line(close);
        // A record goes to the sink as one block, never split between writes.
        Send();
    }
    void Line(std::string_view text) {
        Buffer.append(text);
        Buffer.append("\r\n");
    }
    void Element(std::string_view indent, std::string_view name, const std::string& value) {
        Buffer.append(indent).append("<").append(name).append(">");
        AppendXMLText(Buffer, value);
        Buffer.append("</").append(name).append(">\r\n");
    }
    void Element(std::string_view indent, std::string_view name, int64_t value) {
        Buffer.append(indent).append("<").append(name).append(">");
        AppendInteger(Buffer, value);
        Buffer.append("</").append(name).append(">\r\n");
    }
    // A Null number still writes its element, empty, as "<year></year>", so every record has the
    // same elements.
    void Element(std::string_view indent, std::string_view name, const std::optional<int64_t>& value) {
        if (value)
            Element(indent, name, *value);
        else
            Buffer.append(indent).append("<").append(name).append("></").append(name).append(">\r\n");
    }
    void Send() {
        Sink.Write(Buffer.data(), Buffer.size());
        Buffer.clear();
    }

private:
    // A reference: the sink must outlive the writer.
    TByteSink& Sink;
    std::string Buffer;
};

class TXMLWriter : public TMarkupWriter {
public:
    explicit TXMLWriter(TByteSink& sink) : TMarkupWriter(sink) {}
    void Begin() override {
        Line(R"(<?xml version="1.0" encoding="UTF-8"?>)");
        Line("<tablatures>");
        Send();
    }
    // The row number is not used.
    void Row(const TExportRow& row, int64_t) override {
        Record("    <tablature>", Elements, "    </tablature>", row);
    }
    void End() override {
        Line("</tablatures>");
        Send();
    }

private:
    // The XML elements put music before words, while the HTML cells put words before music.
    static constexpr TColumnTag Elements[] = {
        {"title", &TExportRow::Title},       {"artist", &TExportRow::Artist},
        {"album", &TExportRow::Album},       {"year", &TExportRow::Year},
        {"music", &TExportRow::Music},       {"words", &TExportRow::Words},
        {"filename", &TExportRow::FileName}, {"filesize", &TExportRow::FileSize},
    };
};

class THTMLWriter : public TMarkupWriter {
public:
    explicit THTMLWriter(TByteSink& sink) : TMarkupWriter(sink) {}
    void Begin() override {
        Line(R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" )"
             R"("http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">)");
        Line(R"(<html xmlns="http://www.w3.org/1999/xhtml">)");
        Line("<head>");
        Line(R"(    <meta http-equiv="Content-Type" content="text/html; charset=utf-8"/>)");
        Line("    <title>Tablatures</title>");
        Line("</head>");
        Line("<body>");
        Line("<table>");
        Send();
    }
    void Row(const TExportRow& row, int64_t) override {
        // Tells End whether the table got a row.
        AnyRow = true;
        Record("    <tr>", Cells, "    </tr>", row);
    }
    void End() override {
        // The document type requires at least one row in a table: an empty list gets one empty row.
        if (!AnyRow) {
            Line("    <tr>");
            // One empty cell per column, eight here, so the empty row has the same shape as a full
            // one.
            for (size_t i = 0; i < std::size(Cells); ++i)
                Line("        <td></td>");
            Line("    </tr>");
        }
        Line("</table>");
        Line("</body>");
        Line("</html>");
        Send();
    }

private:
    // The columns in the catalogue's order.
    static constexpr TColumnTag Cells[] = {
        {"td", &TExportRow::Title},    {"td", &TExportRow::Artist},   {"td", &TExportRow::Album},
        {"td", &TExportRow::Year},     {"td", &TExportRow::Words},    {"td", &TExportRow::Music},
        {"td", &TExportRow::FileName}, {"td", &TExportRow::FileSize},
    };
    bool AnyRow = false;
};

} // namespace

// ASCII bytes are escaped or filtered one at a time; a byte from 0x80 starts a UTF-8 sequence that
// DecodeUtf8 checks. A valid sequence is copied unchanged unless it is the noncharacter U+FFFE or
// U+FFFF, which XML forbids and which is dropped. Quotes are not escaped, since the text only goes
// into element content here. For example "a<b & c" becomes "a&lt;b &amp; c".
void AppendXMLText(std::string& out, const std::string& value) {
    const auto* p = reinterpret_cast<const unsigned char*>(value.data());
    size_t n = value.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = p[i];
        if (c >= 0x80) {
            char32_t cp;
            size_t len = DecodeUtf8(p + i, n - i, cp);
            if (len == 0)
                out.append(ReplacementChar);
            else if (cp != 0xFFFE && cp != 0xFFFF)
                out.append(value, i, len);
            // A malformed byte moves on by one byte, so the byte after it is tried as a new start.
            i += len ? len : 1;
            continue;
        }
        if (c == '&')
            out.append("&amp;");
        else if (c == '<')
            out.append("&lt;");
        else if (c == '>')
            out.append("&gt;");
        else if (c >= 0x20 || AllowedControl(c))
            out.push_back(static_cast<char>(c));
        ++i;
    }
}

// The writer keeps a reference to sink and sends its blocks through it.
std::unique_ptr<TExportWriter> MakeXMLWriter(TByteSink& sink) {
    return std::make_unique<TXMLWriter>(sink);
}

std::unique_ptr<TExportWriter> MakeHTMLWriter(TByteSink& sink) {
    return std::make_unique<THTMLWriter>(sink);
}
