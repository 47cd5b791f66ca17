// Portal visibility as the level dump's PORT reader: each PORT section becomes a portal visibility instance,
// destroyed again when its dump unloads, so the next level never registers into old sectors.
#pragma once

// Installs the builder as the dump loader's portal builder (false: uninstalls it).
void install_portal_dump_builder(bool on);
