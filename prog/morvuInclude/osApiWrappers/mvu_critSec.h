// Critical sections: recursive locks whose record the user owns and stores (the memory manager's
// lock, the GUI input queue's lock). The same thread may enter a section it holds; each enter is
// matched by one leave. A null section is a fatal error.
#pragma once

// Storage for the operating system's critical-section record; treat it as opaque.
struct CritSecStorage
{
  alignas(16) unsigned char opaque[64];
};

void critsec_init(CritSecStorage *section);
void critsec_enter(CritSecStorage *section);
void critsec_leave(CritSecStorage *section);
