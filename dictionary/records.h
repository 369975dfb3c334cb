// The record buffer of each file with accessors named after its fields
// (SecRecord ... BalRecord, and FnmSettingsRecord for FNM):
// JopRecord::SUMMA_V() and JopRecord::set_SUMMA_V(double). Integer fields
// read and write their own C++ type, REAL fields double, DATE fields day
// numbers (packed and unpacked by the DATE rules), STRING fields the full
// fixed-width Windows-1251 text (writing cuts or pads with spaces).
#pragma once

#include "dictionary/record_buffer.h"

namespace fb::dict {

#define FB_POS(P, N) static_cast<std::size_t>(fld::P::N)
#define FB_ACCESS_INT(P, N, T)             \
    T N() const {                          \
        return get_int<FB_POS(P, N), T>(); \
    }                                      \
    void set_##N(T v) {                    \
        set_int<FB_POS(P, N), T>(v);       \
    }
#define FB_ACCESS_BYTE(P, N) FB_ACCESS_INT(P, N, std::uint8_t)
#define FB_ACCESS_SHORT(P, N) FB_ACCESS_INT(P, N, std::int16_t)
#define FB_ACCESS_LONG(P, N) FB_ACCESS_INT(P, N, std::int32_t)
#define FB_ACCESS_ULONG(P, N) FB_ACCESS_INT(P, N, std::uint32_t)
#define FB_ACCESS_REAL(P, N)               \
    double N() const {                     \
        return get_number<FB_POS(P, N)>(); \
    }                                      \
    void set_##N(double v) {               \
        set_number<FB_POS(P, N)>(v);       \
    }
#define FB_ACCESS_DATE(P, N)                                          \
    std::int32_t N() const {                                          \
        return static_cast<std::int32_t>(get_number<FB_POS(P, N)>()); \
    }                                                                 \
    void set_##N(std::int32_t day) {                                  \
        set_number<FB_POS(P, N)>(day);                                \
    }
#define FB_ACCESS_STRING(P, N)           \
    std::string_view N() const {         \
        return get_text<FB_POS(P, N)>(); \
    }                                    \
    void set_##N(std::string_view v) {   \
        set_text<FB_POS(P, N)>(v);       \
    }

#define FB_FILE(P, C, S)                               \
    class C##Record : public RecordBuffer<FileId::P> { \
      public:
#define FB_FIELD(P, N, T, W, PIC) FB_ACCESS_##T(P, N)
#define FB_KEY(...)
#define FB_MEMO(...)
#define FB_END(P) \
    }             \
    ;
#include "dictionary/file_layouts.def"
#undef FB_FILE
#undef FB_FIELD
#undef FB_KEY
#undef FB_MEMO
#undef FB_END
#undef FB_ACCESS_STRING
#undef FB_ACCESS_DATE
#undef FB_ACCESS_REAL
#undef FB_ACCESS_ULONG
#undef FB_ACCESS_LONG
#undef FB_ACCESS_SHORT
#undef FB_ACCESS_BYTE
#undef FB_ACCESS_INT
#undef FB_POS

}  // namespace fb::dict
