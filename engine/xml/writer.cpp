/*
 * Serialises Element trees to XML text in one fixed form. A Writer first surveys a tree, checking
 * that every name has a prefix, marking the namespaces in use and estimating the size, and then
 * writes it. The namespace declarations go on the depth-0 start tag, so every survey that should
 * count must come before the root is written. For piecewise output, PieceWriter keeps one Writer
 * whose used_ flags build up across calls: children are written one at a time, and surround then
 * writes the document around them. surround redirects the output after the slot's start tag, which
 * splits the text in two. append_escaped does all escaping and turns characters that XML 1.0 does
 * not allow into U+FFFD.
 */
#include "xml/writer.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace stylvane::xml {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

// The UTF-8 sequence at `pos` (a byte of 0x80 or more): its length, and whether it is a
// character XML 1.0 allows. A surrogate in generalised UTF-8, U+FFFE and U+FFFF are whole
// sequences that are not allowed; a malformed or truncated sequence is one byte that is not.
struct Sequence {
  std::size_t length;
  bool allowed;
};

// Examples: C2 A9 gives {2, true}; E0 80 80 (overlong) and F4 90 80 80 (past U+10FFFF) are
// malformed; ED A0 80 (U+D800) and EF BF BE (U+FFFE) give {3, false}. Leads C0, C1 and F5 to FF,
// as well as stray continuation bytes, fall through to the final MALFORMED.
Sequence sequence_at(std::string_view text, std::size_t pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  auto continuation = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
  constexpr Sequence MALFORMED{1, false};
  // Each length check against `left` comes before the bytes it guards are read, so nothing past
  // the end is touched.
  std::size_t left = text.size() - pos;
  unsigned char lead = byte(0);
  if (lead >= 0xC2 && lead <= 0xDF)
    return left >= 2 && continuation(1) ? Sequence{2, true} : MALFORMED;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (left < 3 || !continuation(1) || !continuation(2)) return MALFORMED;
    if (lead == 0xE0 && byte(1) < 0xA0) return MALFORMED;                       // overlong
    // A whole surrogate sequence becomes a single U+FFFD rather than three.
    if (lead == 0xED && byte(1) >= 0xA0) return {3, false};                     // surrogate
    if (lead == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE) return {3, false};  // U+FFFE/F
    return {3, true};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4 || !continuation(1) || !continuation(2) || !continuation(3)) return MALFORMED;
    if (lead == 0xF0 && byte(1) < 0x90) return MALFORMED;   // overlong
    if (lead == 0xF4 && byte(1) >= 0x90) return MALFORMED;  // beyond U+10FFFF
    return {4, true};
  }
  return MALFORMED;
}

enum class Escape { TEXT, ATTRIBUTE, CDATA };

// Copies `text`, escaping & < > (and in attribute values also " CR LF TAB; in a CDATA
// section only the ">" that ends "]]>", by closing the section and opening another) and
// writing U+FFFD for every character XML 1.0 does not allow, so that the output is always
// well-formed. Unchanged runs are copied in one piece.
void append_escaped(std::string& out, std::string_view text, Escape escape) {
  // `run` marks the start of bytes not yet copied. replace flushes run..pos, writes the
  // substitute, skips `length` input bytes and starts a new run.
  std::size_t run = 0;
  std::size_t pos = 0;
  auto replace = [&](std::string_view with, std::size_t length) {
    out.append(text, run, pos - run);
    out.append(with);
    pos += length;
    run = pos;
  };
  while (pos < text.size()) {
    auto c = static_cast<unsigned char>(text[pos]);
    if (c >= 0x80) {
      Sequence sequence = sequence_at(text, pos);
      if (sequence.allowed) {
        pos += sequence.length;
      } else {
        // A truncated E2 82 at the end of the text gives two U+FFFD: E2 fails the length check,
        // and 82 is then a stray continuation byte.
        replace(REPLACEMENT, sequence.length);
      }
      continue;
    }
    if (escape == Escape::CDATA) {
      // The check looks at the input, not the output. "a]]>b" becomes "a]]]]><![CDATA[>b": the
      // first section holds "a]]" and the next holds ">b", which read back together as "a]]>b".
      if (c == '>' && text.substr(0, pos).ends_with("]]")) {
        replace("]]><![CDATA[>", 1);
        continue;
      }
    } else {
      // Outside CDATA, ">" is escaped wherever it appears, not only after "]]".
      switch (c) {
        case '&':
          replace("&amp;", 1);
          continue;
        case '<':
          replace("&lt;", 1);
          continue;
        case '>':
          replace("&gt;", 1);
          continue;
        default:
          break;
      }
    }
    if (escape == Escape::ATTRIBUTE) {
      switch (c) {
        case '"':
          replace("&quot;", 1);
          continue;
        // Raw CR, LF and TAB in an attribute value would be turned into spaces by attribute-value
        // normalisation, so they are written as character references.
        case '\r':
          replace("&#13;", 1);
          continue;
        case '\n':
          replace("&#10;", 1);
          continue;
        case '\t':
          replace("&#09;", 1);
          continue;
        default:
          break;
      }
    }
    // Other controls below 0x20 are not allowed in XML 1.0; 0x7F is allowed and passes through.
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      replace(REPLACEMENT, 1);
      continue;
    }
    ++pos;
  }
  out.append(text, run, pos - run);
}

}  // namespace

// The serialiser behind write_document and PieceWriter.
class Writer {
 public:
  // prefixes_ is only a reference, so the vector must outlive the Writer. used_ has one flag per
  // prefix and keeps it across calls.
  Writer(const std::vector<Prefix>& prefixes, Layout layout)
      : prefixes_(prefixes), used_(prefixes.size()), indent_(layout == Layout::INDENTED) {}

  std::string write(const Element& root) {
    // The survey must come first, because the root's declarations depend on used_.
    std::size_t size = survey(root, 0);
    std::string out;
    out.reserve(size + 256);
    out += "<?xml version='1.0' encoding='utf-8'?>\n";
    std::string* target = &out;
    write_element(target, root, 0);
    return out;
  }

  void append_child(std::string& out, const Element& element, std::size_t depth) {
    // Surveying each piece also marks its namespaces, so a later surround declares them on the
    // root.
    survey(element, depth);
    line(out, depth);
    std::string* target = &out;
    write_element(target, element, depth);
  }

  void open_child(std::string& out, const Element& element, std::size_t depth) {
    // An open element receives children afterwards, so it must not carry text.
    check_slot(element);
    survey(element, depth);
    line(out, depth);
    write_start_tag(out, element, depth);
    out.push_back('>');
  }

  void close_child(std::string& out, const Element& element, std::size_t depth) const {
    line(out, depth);
    write_end_tag(out, element);
  }

  std::pair<std::string, std::string> surround(const Element& root, const Element& slot) {
    check_slot(slot);
    // slot_ and rest_ are set only for this call; clearing them afterwards keeps later pieces from
    // being redirected.
    slot_ = &slot;
    std::size_t size = survey(root, 0);
    std::pair<std::string, std::string> parts;
    parts.first.reserve(size + 256);
    parts.first += "<?xml version='1.0' encoding='utf-8'?>\n";
    rest_ = &parts.second;
    std::string* target = &parts.first;
    write_element(target, root, 0);
    slot_ = nullptr;
    rest_ = nullptr;
    return parts;
  }

 private:
  static void check_slot(const Element& slot) {
    if (slot.text() && !slot.text()->empty()) {
      throw std::invalid_argument("XML slot element with text: " + slot.name().local);
    }
  }

  // A linear search in which the first entry for a namespace wins.
  std::size_t index_of(std::string_view ns) const {
    for (std::size_t i = 0; i < prefixes_.size(); ++i) {
      if (prefixes_[i].ns == ns) return i;
    }
    throw std::invalid_argument("XML namespace without a prefix: " + std::string(ns));
  }

  // Marks the namespaces in use, checks every name has a prefix and estimates the size of
  // the written text.
  std::size_t survey(const Element& element, std::size_t depth) {
    // An empty text alongside children is accepted; it is never written.
    if (element.text() && !element.text()->empty() && !element.children().empty()) {
      throw std::invalid_argument("XML element with both text and children: " +
                                  element.name().local);
    }
    used_[index_of(element.name().ns)] = true;
    // For example, "a" at depth 2 with no attributes or text is estimated at 2*1 + 4 + 16 = 22
    // bytes.
    std::size_t size = 2 * element.name().local.size() + 2 * depth + 16;
    for (const Attribute& attribute : element.attributes()) {
      if (!attribute.name.ns.empty()) {
        std::size_t index = index_of(attribute.name.ns);
        // An unprefixed attribute name is in no namespace, so a namespaced attribute needs a real
        // prefix.
        if (prefixes_[index].prefix.empty()) {
          throw std::invalid_argument("XML attribute in the default namespace: " +
                                      attribute.name.local);
        }
        used_[index] = true;
      }
      size += attribute.name.local.size() + attribute.value.size() + 12;
    }
    if (element.text()) size += element.text()->size();
    for (const auto& child : element.children()) size += survey(*child, depth + 1);
    return size;
  }

  void write_name(std::string& out, const QName& name) const {
    std::string_view prefix = name.ns.empty() ? std::string_view() : prefix_of(name.ns);
    if (!prefix.empty()) {
      out += prefix;
      out.push_back(':');
    }
    out += name.local;
  }

  std::string_view prefix_of(std::string_view ns) const { return prefixes_[index_of(ns)].prefix; }

  void write_declarations(std::string& out) const {
    std::vector<const Prefix*> declared;
    for (std::size_t i = 0; i < prefixes_.size(); ++i) {
      // The default namespace is declared even when unused. Because the sort is by prefix, its
      // empty prefix puts it first.
      if (prefixes_[i].prefix.empty() || used_[i]) declared.push_back(&prefixes_[i]);
    }
    std::sort(declared.begin(), declared.end(),
              [](const Prefix* a, const Prefix* b) { return a->prefix < b->prefix; });
    for (const Prefix* prefix : declared) {
      out += " xmlns";
      if (!prefix->prefix.empty()) {
        out.push_back(':');
        out += prefix->prefix;
      }
      out += "=\"";
      append_escaped_attribute(out, prefix->ns);
      out.push_back('"');
    }
  }

  // A line break and the indentation of `depth`, when the layout is indented.
  void line(std::string& out, std::size_t depth) const {
    if (!indent_) return;
    out.push_back('\n');
    out.append(2 * depth, ' ');
  }

  // Writes `element` into `*out`. After the start tag of the slot element, `out` turns to the
  // rest of the document, which goes on as if the slot's children had been written there.
  // The start tag without its closing ">" or "/>".
  void write_start_tag(std::string& out, const Element& element, std::size_t depth) const {
    out.push_back('<');
    write_name(out, element.name());
    if (depth == 0) write_declarations(out);
    for (const Attribute& attribute : element.attributes()) {
      out.push_back(' ');
      write_name(out, attribute.name);
      out += "=\"";
      append_escaped_attribute(out, attribute.value);
      out.push_back('"');
    }
  }

  // `out` is a reference to the caller's pointer, so a switch made at the slot carries the
  // following siblings and every ancestor end tag into the second part.
  void write_element(std::string*& out, const Element& element, std::size_t depth) const {
    write_start_tag(*out, element, depth);
    const auto& children = element.children();
    if (&element == slot_) {
      out->push_back('>');
      for (const auto& child : children) {
        line(*out, depth + 1);
        write_element(out, *child, depth + 1);
      }
      // The slot's present children were written before this switch, so they stay in the first
      // part; the line break and end tag of the slot go to the second.
      out = rest_;
      line(*out, depth);
    } else if (children.empty()) {
      if (!element.text() || element.text()->empty()) {
        *out += " />";
        return;
      }
      out->push_back('>');
      if (element.cdata()) {
        *out += "<![CDATA[";
        append_escaped(*out, *element.text(), Escape::CDATA);
        *out += "]]>";
      } else {
        append_escaped_text(*out, *element.text());
      }
    } else {
      out->push_back('>');
      for (const auto& child : children) {
        line(*out, depth + 1);
        write_element(out, *child, depth + 1);
      }
      line(*out, depth);
    }
    write_end_tag(*out, element);
  }

  void write_end_tag(std::string& out, const Element& element) const {
    out += "</";
    write_name(out, element.name());
    out.push_back('>');
  }

  const std::vector<Prefix>& prefixes_;
  std::vector<bool> used_;
  bool indent_;
  const Element* slot_ = nullptr;
  std::string* rest_ = nullptr;
};

std::string write_document(const Element& root, const std::vector<Prefix>& prefixes,
                           Layout layout) {
  // The temporary Writer and its reference to `prefixes` last only for this call.
  return Writer(prefixes, layout).write(root);
}

PieceWriter::PieceWriter(std::vector<Prefix> prefixes)
    : prefixes_(std::move(prefixes)),
      writer_(std::make_unique<Writer>(prefixes_, Layout::INDENTED)) {}

// Defined here, where Writer is complete, so that unique_ptr can destroy it.
PieceWriter::~PieceWriter() = default;

void PieceWriter::append_child(std::string& out, const Element& element, std::size_t depth) {
  writer_->append_child(out, element, depth);
}

void PieceWriter::open_child(std::string& out, const Element& element, std::size_t depth) {
  writer_->open_child(out, element, depth);
}

void PieceWriter::close_child(std::string& out, const Element& element, std::size_t depth) {
  writer_->close_child(out, element, depth);
}

std::pair<std::string, std::string> PieceWriter::surround(const Element& root,
                                                          const Element& slot) {
  return writer_->surround(root, slot);
}

void append_escaped_text(std::string& out, std::string_view text) {
  append_escaped(out, text, Escape::TEXT);
}

void append_escaped_attribute(std::string& out, std::string_view value) {
  append_escaped(out, value, Escape::ATTRIBUTE);
}

}  // namespace stylvane::xml
