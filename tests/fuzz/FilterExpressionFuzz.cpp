// Filter expressions: any text parses or gives a message, and a parsed one evaluates on
// rows of every type, nulls included, without undefined behaviour.

#include "FuzzSupport.h"
#include "platform/MemTable.h"

namespace {

MemTable &table()
{
    // Built once and shared by every input. It has one field of each type.
    static MemTable *rows = [] {
        auto *t = new MemTable("Rows");
        t->addField("Id", FieldType::Integer);
        t->addField("Big", FieldType::LargeInt);
        t->addField("Title", FieldType::String, 100);
        t->addField("IsChecked", FieldType::Boolean);
        t->addField("Price", FieldType::Float);
        t->addField("Amount", FieldType::Currency);
        t->addField("Created", FieldType::DateTime);
        t->addField("Notes", FieldType::Memo);
        t->open();
        // The first two rows hold the extremes: largest and smallest int and int64, the currency
        // limits, and a huge negative float.
        t->appendRecord({1, qint64(9223372036854775807), "abc de'f", true, 1.5, "922337203685477.5807",
                         "2026-12-12T20:00:00", "x"});
        t->appendRecord({-2147483647 - 1, qint64(-9223372036854775807 - 1), "", false, -1e300,
                         "-922337203685477.5808", "2026-01-01T00:00:00", ""});
        // Nulls in the date and memo fields, and a title holding the LIKE wildcards % and _.
        t->appendRecord({0, 0, "%_", false, 0.0, "0", QVariant(), QVariant()});
        // A record with every field left empty.
        t->appendRecord({});
        return t;
    }();
    return *rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    MemTable &rows = table();
    // Filtering is switched off before the text changes, so the new expression is not applied to a
    // half-set state.
    rows.setFiltered(false);
    const bool parsed = rows.setFilterText(text);
    FUZZ_CHECK(parsed || !rows.filterError().isEmpty(), text);
    if (parsed) {
        // The parity of the input size picks case sensitivity, so both modes get fuzzed.
        rows.setFilterCaseInsensitive(size % 2 == 0);
        rows.setFiltered(true);
        (void)rows.recordCount();
    }
    // The shared table is reset so the next input starts without a filter.
    rows.setFiltered(false);
    rows.setFilterText(QString());
    return 0;
}
