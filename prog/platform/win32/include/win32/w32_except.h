// The Windows stand-in: the unhandled-exception filter, over sigaction. SIGSEGV, SIGBUS, SIGILL
// and SIGFPE become exception records with the Windows codes and a context with the registers of
// the interrupted thread; an alternate signal stack lets a stack overflow still be reported.
#pragma once
#include "w32_types.h"

typedef uint16_t WORD;
typedef uint64_t DWORD64;

#define EXCEPTION_DATATYPE_MISALIGNMENT 0x80000002u
#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_ARRAY_BOUNDS_EXCEEDED 0xC000008Cu
#define EXCEPTION_FLT_DENORMAL_OPERAND 0xC000008Du
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_FLT_INEXACT_RESULT 0xC000008Fu
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_FLT_OVERFLOW 0xC0000091u
#define EXCEPTION_FLT_STACK_CHECK 0xC0000092u
#define EXCEPTION_FLT_UNDERFLOW 0xC0000093u
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define EXCEPTION_PRIV_INSTRUCTION 0xC0000096u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu

#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0
#define EXCEPTION_CONTINUE_EXECUTION (-1)

struct EXCEPTION_RECORD
{
  DWORD ExceptionCode;
  void *ExceptionAddress;
  DWORD NumberParameters;
  ULONG_PTR ExceptionInformation[2]; // access violation: 0 read / 1 write, the address
};

// The registers of x86-64 under their Windows names. DS and ES do not exist in 64-bit mode: 0.
struct CONTEXT
{
  DWORD64 Rax, Rbx, Rcx, Rdx, Rsi, Rdi, Rbp, Rsp, Rip;
  DWORD EFlags;
  WORD SegCs, SegDs, SegEs, SegFs, SegGs, SegSs;
};

struct EXCEPTION_POINTERS
{
  EXCEPTION_RECORD *ExceptionRecord;
  CONTEXT *ContextRecord;
};

typedef LONG (*LPTOP_LEVEL_EXCEPTION_FILTER)(EXCEPTION_POINTERS *pointers);

// Installs the filter for the process and an alternate signal stack for the calling thread.
// A filter that does not end the process and answers anything else lets the signal take its
// default action: a fault cannot be continued here.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);
