// Export macro, result codes and the fixed-width types shared by every header.
#ifndef QORMathematics_QORBase_h
#define QORMathematics_QORBase_h

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define QOR_API __attribute__((visibility("default")))
#else
#define QOR_API
#endif

#define QOR_EXTERN_C extern "C" QOR_API

// A Windows long is 32 bits: result codes keep that width so sign tests and
// stored layouts behave the same.
typedef int32_t HRESULT;

#ifndef S_OK
#define S_OK static_cast<HRESULT>(0)
#define S_FALSE static_cast<HRESULT>(1)
#define E_FAIL static_cast<HRESULT>(0x80004005)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000E)
#endif

#define QOR_SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define QOR_FAILED(hr) (static_cast<HRESULT>(hr) < 0)

#endif
