// The JSON row reader (a server answer's bytes straight into rows), with fields of every type
// and a root path chosen by the first byte.

#include "FuzzSupport.h"
#include "platform/MemTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const roots[] = {"", "data", "data.items", "a.b.c"};
    const QString root = QString::fromLatin1(roots[data[0] % 4]);
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    MemTable typed;
    typed.addField("I", FieldType::Integer);
    typed.addField("L", FieldType::LargeInt);
    typed.addField("S", FieldType::String, 20);
    typed.addField("B", FieldType::Boolean);
    typed.addField("F", FieldType::Float);
    typed.addField("C", FieldType::Currency);
    typed.addField("D", FieldType::DateTime);
    typed.addField("M", FieldType::Memo);
    typed.addField("J", FieldType::Json);
    QString error;
    if (!typed.fillFromJson(body, root, &error))
        FUZZ_CHECK(!error.isEmpty(), QString::fromUtf8(body));

    MemTable created;
    if (created.fillFromJson(body, root, &error)) {
        // What was read can be stored and read back.
        MemTable again;
        FUZZ_CHECK(again.loadFromJson(created.saveToJson(), &error), error);
        FUZZ_CHECK(again.recordCount() == created.recordCount(), QString::fromUtf8(body));
    }
    return 0;
}
