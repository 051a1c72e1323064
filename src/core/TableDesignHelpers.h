#pragma once

#include "core/VeltrixRest.h"
#include "platform/MemTable.h"

// Short forms for the table declarations of the data modules, so each module lists its
// tables as plain data: field("Id", FieldType::Integer), header("ShowId").
namespace tabledesign {

inline FieldDef field(const char *name, FieldType type, int size = 0)
{
    return FieldDef{QString::fromLatin1(name), type, size, false};
}

inline FieldDef calculated(const char *name, FieldType type, int size = 0)
{
    return FieldDef{QString::fromLatin1(name), type, size, true};
}

inline TRestParam header(const char *name)
{
    return TRestParam{QString::fromLatin1(name), QString(), TRestParamKind::HttpHeader};
}

// A header the server reads as it is, without URL decoding.
inline TRestParam unencodedHeader(const char *name)
{
    return TRestParam{QString::fromLatin1(name), QString(), TRestParamKind::HttpHeader, true};
}

} // namespace tabledesign
