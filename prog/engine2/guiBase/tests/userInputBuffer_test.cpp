#include <guiBase/mvu_userInput.h>
#include <testing/mvu_testing.h>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <string.h>
#include <thread>
#include <vector>

namespace
{
constexpr int HEAD = 8; // kind and length words

void write_message(UserInputBuffer &b, int kind, const std::vector<uint8_t> &payload)
{
  b.beginMessage(kind);
  b.write(payload.data(), int(payload.size()));
  b.endMessage();
}

std::vector<uint8_t> pattern(int n, uint8_t seed)
{
  std::vector<uint8_t> v(n);
  for (int i = 0; i < n; i++)
    v[i] = uint8_t(seed + i * 7);
  return v;
}

// Kind and payload of the next message, or kind -1 when the buffer is empty.
std::pair<int, std::vector<uint8_t>> read_message(UserInputBuffer &b)
{
  int32_t kind = -1, length = 0;
  std::vector<uint8_t> payload;
  if (b.readInt(kind) && b.readInt(length))
  {
    payload.resize(length);
    EXPECT_TRUE(b.read(payload.data(), length));
  }
  return {kind, payload};
}
} // namespace

TEST(UserInputRing, ExactFitIsKeptOneByteMoreIsDroppedWithTheEarlierMessagesKept)
{
  auto b = std::make_unique<UserInputBuffer>();
  const auto first = pattern(12, 1);
  write_message(*b, 5, first);
  const int free_payload = UserInputBuffer::CAPACITY - (HEAD + 12) - HEAD;
  write_message(*b, 6, pattern(free_payload + 1, 2));
  EXPECT_EQ(b->readableBytes(), HEAD + 12);
  const auto fit = pattern(free_payload, 3);
  write_message(*b, 7, fit);
  EXPECT_EQ(b->readableBytes(), UserInputBuffer::CAPACITY);
  EXPECT_EQ(read_message(*b), std::make_pair(5, first));
  EXPECT_EQ(read_message(*b), std::make_pair(7, fit));
  EXPECT_EQ(read_message(*b).first, -1);
}

// The room a read frees is the writers' at once, also when the reader has not finished the ring:
// a message that fits after the read is kept, for small messages and for ones the size of a batch
// of freed room.
TEST(UserInputRing, RoomFreedByAReadTakesTheNextMessageAtOnce)
{
  for (const int payload : {41, 4088})
  {
    SCOPED_TRACE(payload);
    auto b = std::make_unique<UserInputBuffer>();
    const int per_ring = UserInputBuffer::CAPACITY / (HEAD + payload);
    for (int i = 0; i < per_ring; i++)
      write_message(*b, i, pattern(payload, uint8_t(i)));
    write_message(*b, -2, pattern(payload, 0)); // no room: dropped
    ASSERT_EQ(read_message(*b), std::make_pair(0, pattern(payload, 0)));
    write_message(*b, per_ring, pattern(payload, uint8_t(per_ring)));
    EXPECT_EQ(b->readableBytes(), per_ring * (HEAD + payload));
    for (int i = 1; i <= per_ring; i++)
      ASSERT_EQ(read_message(*b), std::make_pair(i, pattern(payload, uint8_t(i)))) << i;
    EXPECT_TRUE(b->empty());
  }
}

TEST(UserInputRing, MessageWrappingTheEndReadsBackUnchanged)
{
  auto b = std::make_unique<UserInputBuffer>();
  const auto big = pattern(40000, 9);
  write_message(*b, 1, big);
  EXPECT_EQ(read_message(*b), std::make_pair(1, big));
  const auto wrapped = pattern(40000, 77); // starts at 40008, ends past the buffer's end
  write_message(*b, 2, wrapped);
  EXPECT_EQ(read_message(*b), std::make_pair(2, wrapped));
  EXPECT_EQ(b->readableBytes(), 0);
}

TEST(UserInputRing, MessageWithAWriteThatDidNotFitIsRolledBackWhole)
{
  auto b = std::make_unique<UserInputBuffer>();
  b->beginMessage(3);
  b->writeInt(11);
  b->write(pattern(UserInputBuffer::CAPACITY, 0).data(), UserInputBuffer::CAPACITY);
  b->writeInt(12); // fits, but the message is already marked
  b->endMessage();
  EXPECT_EQ(b->readableBytes(), 0);
  const auto after = pattern(5, 4);
  write_message(*b, 4, after);
  EXPECT_EQ(read_message(*b), std::make_pair(4, after));
}

TEST(UserInputRing, ReadsPastTheCommittedBytesUnderflowAndCopyNothing)
{
  auto b = std::make_unique<UserInputBuffer>();
  write_message(*b, 1, pattern(2, 0));
  uint8_t out[16] = {};
  EXPECT_FALSE(b->read(out, 11));
  EXPECT_TRUE(b->underflowed());
  EXPECT_EQ(b->readableBytes(), 10);
  EXPECT_FALSE(b->skip(11));
  EXPECT_EQ(b->readUpTo(out, 16), 10);
  EXPECT_EQ(b->readableBytes(), 0);
}

// A device thread in the middle of a message: the reader still takes what was placed before, and
// sees nothing of the open message until it ends.
TEST(UserInputRing, ReaderTakesPlacedMessagesWhileAWriterIsInTheMiddleOfOne)
{
  auto b = std::make_unique<UserInputBuffer>();
  const auto first = pattern(30, 5), second = pattern(9, 6);
  write_message(*b, 1, first);
  std::atomic<int> step{0};
  std::thread writer([&] {
    b->beginMessage(2);
    b->write(second.data(), 4);
    step = 1;
    while (step.load() != 2)
      std::this_thread::yield();
    b->write(second.data() + 4, 5);
    b->endMessage();
  });
  while (step.load() != 1)
    std::this_thread::yield();
  EXPECT_EQ(read_message(*b), std::make_pair(1, first));
  EXPECT_TRUE(b->empty());
  step = 2;
  writer.join();
  EXPECT_EQ(read_message(*b), std::make_pair(2, second));
  EXPECT_TRUE(b->empty());
}

// Space goes back to the writers once the reader is through a message, also when its reads cut
// across the messages' bounds.
TEST(UserInputRing, SpaceComesBackHoweverTheReaderCutsTheBytes)
{
  auto b = std::make_unique<UserInputBuffer>();
  write_message(*b, 1, pattern(100, 1));
  write_message(*b, 2, pattern(50, 2));
  std::vector<uint8_t> all(2 * HEAD + 150);
  EXPECT_EQ(b->readUpTo(all.data(), 13), 13); // the first head and a little of its payload
  EXPECT_TRUE(b->skip(100));                  // into the second message
  EXPECT_EQ(b->readUpTo(all.data(), 1000), int(all.size()) - 113);
  EXPECT_TRUE(b->empty());
  const auto whole = pattern(UserInputBuffer::CAPACITY - HEAD, 3);
  write_message(*b, 3, whole);
  EXPECT_EQ(b->readableBytes(), UserInputBuffer::CAPACITY);
  EXPECT_EQ(read_message(*b), std::make_pair(3, whole));
  write_message(*b, 4, whole);
  EXPECT_EQ(read_message(*b), std::make_pair(4, whole));
}

TEST(UserInputRing, WritingBeforeTheBufferExistsIsTheLowLevelFatalError)
{
  ASSERT_EQ(get_user_input_buffer(), nullptr);
  int code = 0;
  const std::string text = mvu::fatal_text_of([] { begin_user_input_message(1); }, &code);
  EXPECT_NE(text.find("msgBuffer is not initialized yet!"), std::string::npos) << text;
  EXPECT_NE(text.find("UserInput"), std::string::npos) << text;
  EXPECT_EQ(code, -1);
}

// Message numbers come round again every few thousand messages: the marks of the round before never
// pass for new ones, down to head-only messages that fill the ring to its last byte.
TEST(UserInputRing, MessagesRoundAfterRoundOfTheirNumbersArriveWholeAndInOrder)
{
  auto b = std::make_unique<UserInputBuffer>();
  for (const int payload : {0, 1, 41, 4088})
  {
    const int per_ring = UserInputBuffer::CAPACITY / (HEAD + payload);
    for (int round = 0; round < 3; round++)
    {
      for (int i = 0; i < per_ring; i++)
        write_message(*b, i, pattern(payload, uint8_t(i)));
      ASSERT_EQ(b->readableBytes(), per_ring * (HEAD + payload)) << payload;
      for (int i = 0; i < per_ring; i++)
        ASSERT_EQ(read_message(*b), std::make_pair(i, pattern(payload, uint8_t(i)))) << payload << " " << i;
      EXPECT_TRUE(b->empty());
    }
    for (int i = 0; i < 3 * UserInputBuffer::CAPACITY / HEAD; i++)
    {
      write_message(*b, i, pattern(payload, uint8_t(i)));
      ASSERT_EQ(read_message(*b), std::make_pair(i, pattern(payload, uint8_t(i)))) << payload << " " << i;
    }
    EXPECT_TRUE(b->empty());
  }
}

namespace
{
// Three device threads and the main thread at once, with messages of a seq word and `words` more:
// every message arrives whole and each writer's messages keep their order (full-buffer drops may
// leave gaps). A message is dropped only when the unread ones leave no room for it, and those all
// arrive: at least a full ring's worth.
void three_writers_and_one_reader(int words)
{
  auto b = std::make_unique<UserInputBuffer>();
  constexpr int per_writer = 20000;
  std::atomic<int> finished_writers{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < 3; w++)
    writers.emplace_back([&b, &finished_writers, w, words] {
      for (int32_t seq = 0; seq < per_writer; seq++)
      {
        b->beginMessage(100 + w);
        b->writeInt(seq);
        for (int i = 0; i < words; i++)
          b->writeInt(seq * 31 + w + i);
        b->endMessage();
      }
      finished_writers++;
    });
  int last[3] = {-1, -1, -1}, received = 0;
  for (;;)
  {
    const bool finished = finished_writers.load() == 3;
    auto [kind, payload] = read_message(*b);
    if (kind < 0)
    {
      if (finished)
        break;
      std::this_thread::yield();
      continue;
    }
    ASSERT_GE(kind, 100);
    ASSERT_LT(kind, 103);
    ASSERT_EQ(payload.size(), 4u * (1 + words));
    std::vector<int32_t> got(1 + words);
    memcpy(got.data(), payload.data(), payload.size());
    const int w = kind - 100;
    ASSERT_GT(got[0], last[w]);
    for (int i = 0; i < words; i++)
      ASSERT_EQ(got[1 + i], got[0] * 31 + w + i);
    last[w] = got[0];
    received++;
  }
  for (auto &t : writers)
    t.join();
  EXPECT_GE(received, UserInputBuffer::CAPACITY / (HEAD + 4 * (1 + words)) - 1);
}
} // namespace

TEST(UserInputRing, ThreeWritersAndOneReaderKeepMessagesWholeAndInOrder)
{
  for (const int words : {0, 4, 250})
  {
    SCOPED_TRACE(words);
    three_writers_and_one_reader(words);
  }
}
