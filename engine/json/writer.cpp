/*
 * Turns a Value tree into indented ASCII JSON without recursion. Texts and scalars are appended
 * directly. Each non-empty array or object instead pushes a Frame onto the Writer's stack. run
 * then repeatedly takes the top frame and writes its next item, or its closing bracket once all
 * items are done. Opening a nested container pushes a new frame, so the nesting depth costs heap
 * memory rather than call stack.
 */
#include "json/writer.hpp"

#include <cmath>
#include <vector>

#include "text/numbers.hpp"
#include "text/unicode.hpp"

namespace stylvane::json {
namespace {

constexpr char HEX[] = "0123456789abcdef";

void append_u_escape(std::string& out, char32_t unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(HEX[(unit >> shift) & 0xF]);
}

// Quotes and escapes a text: every character outside U+0020..U+007E becomes an escape, one
// beyond U+FFFF the two escapes of its surrogate pair.
void append_string(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t pos = 0;
  // Copies each run of plain printable ASCII with a single append, then escapes the one character
  // that ended the run.
  while (pos < text.size()) {
    std::size_t run = pos;
    while (run < text.size()) {
      auto byte = static_cast<unsigned char>(text[run]);
      if (byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x7F) break;
      ++run;
    }
    out.append(text.data() + pos, run - pos);
    pos = run;
    if (pos == text.size()) break;
    auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      ++pos;
      switch (byte) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          append_u_escape(out, byte);
      }
      continue;
    }
    char32_t c = text::next_code_point(text, pos);
    if (c > 0xFFFF) {
      c -= 0x10000;
      append_u_escape(out, 0xD800 + (c >> 10));
      append_u_escape(out, 0xDC00 + (c & 0x3FF));
    } else {
      append_u_escape(out, c);
    }
  }
  out.push_back('"');
}

// Texts, arrays and objects never reach the switch's output cases; the default writes nothing.
void append_scalar(std::string& out, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::NUL:
      out += "null";
      break;
    case Value::Kind::BOOLEAN:
      out += value.boolean() ? "true" : "false";
      break;
    case Value::Kind::INTEGER:
      if (value.is_small_integer()) {
        out += text::number_text(value.integer());
      } else {
        out += value.big_integer().digits;
      }
      break;
    case Value::Kind::REAL: {
      double real = value.real();
      if (std::isnan(real)) {
        out += "NaN";
      } else if (std::isinf(real)) {
        out += real < 0 ? "-Infinity" : "Infinity";
      } else {
        out += text::number_text(real);
      }
      break;
    }
    default:
      break;
  }
}

// A list or object being written: its elements or members and the next one to write.
struct Frame {
  // Only one of elements or members is used, chosen by object; the other is null.
  const Value* elements;
  const Member* members;
  std::size_t size;
  // The frame is finished when next equals size.
  std::size_t next;
  bool object;
};

class Writer {
 public:
  Writer(std::string& out, std::size_t depth) : out_(out), depth_(depth) {}

  void value(const Value& value) {
    open(value);
    run();
  }

  void list(std::span<const Value> elements) {
    open_list(elements.data(), nullptr, elements.size(), false);
    run();
  }

 private:
  void open(const Value& value) {
    if (value.is_array()) {
      open_list(value.array().data(), nullptr, value.array().size(), false);
    } else if (value.is_object()) {
      open_list(nullptr, value.object().data(), value.object().size(), true);
    } else if (value.is_text()) {
      append_string(out_, value.text());
    } else {
      append_scalar(out_, value);
    }
  }

  void open_list(const Value* elements, const Member* members, std::size_t size, bool object) {
    // Empty containers are written inline and never pushed. Every stacked frame therefore has at
    // least one item, which run depends on.
    if (size == 0) {
      out_ += object ? "{}" : "[]";
      return;
    }
    out_.push_back(object ? '{' : '[');
    stack_.push_back(Frame{elements, members, size, 0, object});
  }

  void line(std::size_t level) {
    out_.push_back('\n');
    out_.append(2 * level, ' ');
  }

  void run() {
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      // Items sit at depth_ plus the stack size, and the closing bracket one level less. For
      // example, at depth 0 the array [1] is written as "[", a new line, "  1", a new line, then
      // "]".
      std::size_t level = depth_ + stack_.size();
      if (frame.next == frame.size) {
        line(level - 1);
        out_.push_back(frame.object ? '}' : ']');
        stack_.pop_back();
        continue;
      }
      if (frame.next > 0) out_.push_back(',');
      line(level);
      // next is advanced before open runs, because open may push a frame and reallocate stack_,
      // which would invalidate frame.
      std::size_t index = frame.next++;
      if (frame.object) {
        const Member& member = frame.members[index];
        append_string(out_, member.key);
        out_ += ": ";
        open(member.value);  // may grow the stack: `frame` is not used after this
      } else {
        open(frame.elements[index]);
      }
    }
  }

  std::string& out_;
  std::size_t depth_;
  std::vector<Frame> stack_;
};

}  // namespace

void write(std::string& out, const Value& value, std::size_t depth) {
  Writer(out, depth).value(value);
}

void write_list(std::string& out, std::span<const Value> elements, std::size_t depth) {
  Writer(out, depth).list(elements);
}

}  // namespace stylvane::json
