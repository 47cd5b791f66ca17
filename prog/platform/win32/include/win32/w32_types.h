// The Windows stand-in: basic types, handles and error codes shared by every facility of the layer.
// Only what the engine calls is declared, in our own words, with the Windows names and values.
#pragma once
#include <stdint.h>

typedef int BOOL;
typedef int INT;
typedef unsigned UINT;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint64_t ULONG_PTR;
typedef uint64_t DWORD_PTR;
typedef void *HANDLE;

#define TRUE 1
#define FALSE 0
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define INFINITE 0xFFFFFFFFu

#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_HANDLE_EOF 38u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_IO_PENDING 997u
#define ERROR_READ_FAULT 30u

#define WAIT_OBJECT_0 0u
#define WAIT_IO_COMPLETION 0xC0u
#define WAIT_TIMEOUT 0x102u
#define WAIT_FAILED 0xFFFFFFFFu

// Security attributes are never used by the engine; always pass null.
struct SECURITY_ATTRIBUTES;

DWORD GetLastError();
void SetLastError(DWORD code);

// Closes any handle of the layer (event, thread, file, mutex); FALSE for an invalid one.
BOOL CloseHandle(HANDLE handle);
