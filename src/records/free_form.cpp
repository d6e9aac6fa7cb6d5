// Free-form records and in-memory application of layouts.
#include "records/free_form.h"

#include "records/fields.h"
#include "records/layout.h"
#include "records/statements.h"

namespace tarven {

std::string free_form_record(std::initializer_list<Item> items) {
  std::string rec = " ";
  bool after_text = true;  // no separating blank at the start of the record
  for (const Item& it : items) {
    // Text goes in as it stands, with no separating blank on either side.
    if (it.kind() == Item::Chars) {
      rec.append(it.s());
      after_text = true;
      continue;
    }
    // Only a value directly after another value gets a blank: the integers 5 and 7 make 1 + 11 + 1
    // + 11 = 24 columns.
    if (!after_text) rec.push_back(' ');
    switch (it.kind()) {
      case Item::Int: put_I(rec, it.i(), 11); break;
      case Item::Real: put_free_real(rec, it.r()); break;
      default: put_L(rec, it.l(), 1); break;
    }
    after_text = false;
  }
  return rec;
}

namespace {

struct VectorSink : RecordSink {
  std::vector<std::string> records;
  // Copies the characters, so the stored record does not depend on the view once the call returns.
  void record(std::string_view rec) override { records.emplace_back(rec); }
};

struct VectorSource : RecordSource {
  // Held by reference, and next hands out views into it, so the vector must outlive the source
  // unchanged.
  const std::vector<std::string>& records;
  std::string name;
  int first;
  std::size_t next_index = 0;
  VectorSource(const std::vector<std::string>& r, std::string_view n, int f)
      : records(r), name(n), first(f) {}
  bool next(std::string_view& rec) override {
    if (next_index >= records.size()) return false;
    rec = records[next_index++];
    return true;
  }
  // The number of the record last handed out: with first = 10 it is 9 before any read, then 10.
  int record_number() const override { return first - 1 + int(next_index); }
  std::string describe() const override { return "file \"" + name + "\""; }
};

}  // namespace

std::vector<std::string> format_records(const Layout& layout, std::initializer_list<Item> items) {
  VectorSink sink;
  write_statement(layout, items, sink);
  return sink.records;
}

bool read_records(const std::vector<std::string>& records, const Layout& layout,
                  std::initializer_list<Dest> dests, std::string_view name, int first_record) {
  VectorSource src(records, name, first_record);
  return read_statement(layout, dests, src);
}

std::string write_I(INT v, int w) {
  std::string s;
  put_I(s, v, w);
  return s;
}
// An exact half rounds down: 0.125 with w = 5 and d = 2 gives 0.12 after one blank.
std::string write_F(REAL v, int w, int d) {
  std::string s;
  put_F(s, v, w, d);
  return s;
}
std::string write_G(REAL v, int w, int d) {
  std::string s;
  put_G(s, v, w, d);
  return s;
}

}  // namespace tarven
