// A small dynamic library that library-call tests call into: integer, string and
// pointer-to-integer arguments, with both calling conventions on 32-bit Windows.
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#define KOV_EXPORT extern "C" __declspec(dllexport)
#define KOV_STDCALL __stdcall
#else
#define KOV_EXPORT extern "C" __attribute__((visibility("default")))
#define KOV_STDCALL
#endif

// ADD3(a, b, c): a + 2b + 3c, called with the callee-cleanup convention on Windows.
KOV_EXPORT std::int32_t KOV_STDCALL ADD3(std::int32_t a, std::int32_t b, std::int32_t c)
{
    return a + 2 * b + 3 * c;
}

// SUB2(a, b): a - b with the caller-cleanup convention.
KOV_EXPORT std::int32_t SUB2(std::int32_t a, std::int32_t b)
{
    return a - b;
}

// TEXTLEN(s): the length of a NUL-terminated text.
KOV_EXPORT std::int32_t KOV_STDCALL TEXTLEN(const char* s)
{
    return static_cast<std::int32_t>(std::strlen(s));
}

// SHOUT(s): upper-cases s in place and appends "!" (the caller's buffer has room).
KOV_EXPORT void KOV_STDCALL SHOUT(char* s)
{
    for (char* p = s; *p != '\0'; ++p) {
        if (*p >= 'a' && *p <= 'z') {
            *p = static_cast<char>(*p - 'a' + 'A');
        }
    }
    std::strcat(s, "!");
}

// STOREWORD(p, v): writes v into the low 16 bits of *p and returns 0x12345678.
KOV_EXPORT std::uint32_t KOV_STDCALL STOREWORD(std::uint16_t* p, std::uint32_t v)
{
    *p = static_cast<std::uint16_t>(v);
    return 0x12345678u;
}
