// Asynchronous reads: files opened for overlapped reading, a table of 32 read requests, and polls
// whose alertable waits let this thread's finished reads deliver their completions. Reads are
// issued and polled on the main thread only.
#pragma once
#include <stdint.h>

// Opens an existing file directly (no search folders); null on failure.
void *async_file_open(const char *name, bool unbuffered);
// Also closes the shared wait event of the polls.
void async_file_close(void *handle);
int64_t async_file_size(void *handle); // the whole size; -1 on failure
// Bytes per sector of the volume holding the path's folder (the current one for a bare name); 0 on failure.
int get_sector_size(const char *path);

// The lowest free slot 0..31; -1 when all are in use.
int async_request_alloc();
void async_request_free(int slot);
// False for a slot that is not allocated or a read that cannot be started.
bool async_read(void *handle, int slot, int file_offset, void *buffer, int bytes);
// True (with the bytes read, when asked) once the slot's read has completed.
bool async_poll(int slot, int *bytes_read);
