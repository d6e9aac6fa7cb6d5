/*
 * Walks the steps of a layout once for each statement, in one direction or the other. Writing
 * turns values into fields of a record that goes to a sink at every slash and at the end; reading
 * cuts fields by column out of records pulled from a source and converts them into variables. Both
 * end at the first data item that has no value or variable left. A value of the wrong kind throws
 * std::logic_error, while input that can't be converted is reported through fail.
 */
#include "records/statements.h"

#include <stdexcept>

#include "base/quoted_text.h"
#include "base/run_stop.h"
#include "records/fields.h"

namespace tarven {
namespace {

const char* kind_name(Layout::Op op) {
  switch (op) {
    case Layout::I: return "I";
    case Layout::F: return "F";
    case Layout::G: return "G";
    case Layout::A: return "A";
    // Only data descriptors get here, so what is left is L.
    default: return "L";
  }
}

// Rebuilds the item as a layout spells it, for messages: width 9 and 1 decimal with F give F9.1.
std::string descriptor(const Layout::Step& s) {
  std::string d = kind_name(s.op) + std::to_string(s.w);
  if (s.op == Layout::F || s.op == Layout::G) d += "." + std::to_string(s.d);
  return d;
}

[[noreturn]] void mismatch(const Layout& layout, const Layout::Step& s) {
  throw std::logic_error("layout \"" + layout.source() + "\": " + descriptor(s) +
                         " given a value of another kind");
}

// True when a value of kind k is what the data descriptor op converts: I
// an INT, F and G a REAL, A a text, L a LOGICAL (Item::Kind or Dest::Kind).
template <class Kind>
bool converts(Layout::Op op, Kind k) {
  switch (op) {
    case Layout::I: return k == Kind::Int;
    case Layout::F:
    case Layout::G: return k == Kind::Real;
    case Layout::A: return k == Kind::Chars;
    case Layout::L: return k == Kind::Logical;
    default: return false;
  }
}

}  // namespace

void write_statement(const Layout& layout, std::initializer_list<Item> items, RecordSink& sink) {
  // The buffer is shared by all calls on a thread, so a sink must use or copy the record before it
  // returns and must not start another write statement.
  thread_local std::string rec;
  rec.clear();
  const Item* next = items.begin();
  for (const Layout::Step& s : layout.steps()) {
    bool data = s.op >= Layout::I;
    // Literals, skips and slashes after the last value still take effect up to this point.
    if (data && next == items.end()) break;
    if (data && !converts(s.op, next->kind())) mismatch(layout, s);
    switch (s.op) {
      case Layout::Lit: rec += s.text; break;
      case Layout::Skip: rec.append(s.w, ' '); break;
      case Layout::Slash:
        sink.record(rec);
        rec.clear();
        break;
      case Layout::I: put_I(rec, next++->i(), s.w); break;
      case Layout::F: put_F(rec, next++->r(), s.w, s.d); break;
      case Layout::G: put_G(rec, next++->r(), s.w, s.d); break;
      case Layout::A: put_A(rec, next++->s(), s.w); break;
      case Layout::L: put_L(rec, next++->l(), s.w); break;
    }
  }
  if (next != items.end())
    throw std::logic_error("layout \"" + layout.source() + "\": more values than items");
  // Sent even when empty, so a layout ending in a slash makes one more, empty record.
  sink.record(rec);
}

void end_of_file(const Layout& layout, const RecordSource& src) {
  fail("end of file: " + src.describe() + " has no record " +
       std::to_string(src.record_number() + 1) + " (reading \"" + layout.source() + "\")");
}

bool read_statement(const Layout& layout, std::initializer_list<Dest> dests, RecordSource& src) {
  std::string_view rec;
  // Fetched before any step, so false means that no variable has been touched.
  if (!src.next(rec)) return false;
  std::size_t pos = 0;
  const Dest* next = dests.begin();
  std::string why;
  for (const Layout::Step& s : layout.steps()) {
    bool data = s.op >= Layout::I;
    if (data && next == dests.end()) break;
    switch (s.op) {
      case Layout::Lit:
        throw std::logic_error("layout \"" + layout.source() + "\": literal on input");
      // May move past the end of the record; fields there read as blanks.
      case Layout::Skip: pos += s.w; break;
      case Layout::Slash:
        // Variables filled from earlier records are already stored, so an end here stops the run
        // instead of returning false.
        if (!src.next(rec)) end_of_file(layout, src);
        pos = 0;
        break;
      default: {
        // The field's columns; those past the end of the record read as blanks.
        std::string field(s.w, ' ');
        // substr throws when pos is beyond the end, hence the test. With 10 characters, pos 8 and
        // width 5, two characters are copied and three blanks remain.
        if (pos < rec.size()) {
          std::string_view have = rec.substr(pos, s.w);
          field.replace(0, have.size(), have);
        }
        const Dest& d = *next++;
        if (!converts(s.op, d.kind())) mismatch(layout, s);
        bool ok = true;
        switch (s.op) {
          case Layout::I: ok = get_I(field, d.i(), why); break;
          case Layout::F: ok = get_F(field, s.d, d.r(), why); break;
          case Layout::L: ok = get_L(field, d.l(), why); break;
          case Layout::A: get_A(field, d.chars(), d.length()); break;
          default: mismatch(layout, s);  // G is for output only
        }
        if (!ok) {
          std::string_view shown = pos < rec.size() ? rec.substr(pos, s.w) : std::string_view();
          // Columns are counted from 1: pos 8 and width 5 are reported as 9-13.
          fail("cannot read " + quoted(shown) + " as " + why + ", " + descriptor(s) + ", columns " +
               std::to_string(pos + 1) + "-" + std::to_string(pos + s.w) + " of record " +
               std::to_string(src.record_number()) + " of " + src.describe());
        }
        pos += s.w;
      }
    }
  }
  return true;
}

}  // namespace tarven
