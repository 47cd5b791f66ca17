// Writes node trees in their stream form (int32 data size, int32 node count, 112-byte records with
// offsets, then the names) for tests, fuzz corpora and the demo data.
#pragma once
#include <math/mvu_math3d.h>
#include <cstdint>
#include <string>
#include <vector>

struct NodeTreeWriterNode
{
  std::string name;
  int parent; // index of an earlier node; -1 for the root (node 0)
  TMatrix local = TMatrix::IDENT;
};

// Offsets of a record's fields in the stream form, for tests that damage a record on purpose.
enum NodeRecordLayout : int
{
  NODE_TREE_HEADER = 8,
  NODE_RECORD_SIZE = 112,
  NODE_FIRST_CHILD = 0,
  NODE_CHILD_COUNT = 4,
  NODE_PARENT = 8,
  NODE_LOCAL = 12,
  NODE_WORLD = 60,
  NODE_NAME = 108,
};

// The children of each node must be consecutive nodes (std::invalid_argument otherwise).
std::vector<uint8_t> node_tree_bytes(const std::vector<NodeTreeWriterNode> &nodes);

// Sample trees for the fuzz_nodeTree starting corpus; returns the number written.
int write_node_tree_corpus(const char *folder);
