// A small backtracking regular expression engine with the syntax of the Squirrel standard
// library: . [] [^] ^ $ * + ? {n} {n,} {n,m} | () (?:) and the classes \d \w \s \l \u \p \x \c \b
// (with their upper-case negations \D \W \S \L \U \P \X \C \B) and escapes \t \n \r \f \v \a \e.
#include <sqstdstring.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

struct SQRex {
  enum Kind { Char, Any, Set, Bol, Eol, WordB, NotWordB, Group, GroupEnd, RepStart, Rep, Match };
  struct Node {
    Kind kind;
    int value = 0;  // char, capture index (-1 none), repeat id
    bool negate = false;
    unsigned char set[32] = {};
    int min = 0, max = 0;
    Node* next = nullptr;
    Node* body = nullptr;  // repeat body
    std::vector<Node*> alts;
    Node* group = nullptr;  // GroupEnd: its group
  };
  std::vector<std::unique_ptr<Node>> pool;
  Node* start = nullptr;
  int ncaptures = 1;  // 0 is the whole match
  int nrepeats = 0;
  const char* error = nullptr;
  // match state
  const char* bol = nullptr;
  const char* eol = nullptr;
  std::vector<const char*> capBegin, capEnd;
  std::vector<int> counts;
  std::vector<const char*> lastPos;
  int depth = 0;

  Node* make(Kind k) {
    pool.push_back(std::make_unique<Node>());
    pool.back()->kind = k;
    return pool.back().get();
  }
};

namespace {

constexpr int kMaxDepth = 4000;

void setBit(unsigned char* s, int c) { s[(unsigned char)c >> 3] |= (unsigned char)(1 << (c & 7)); }
bool hasBit(const unsigned char* s, int c) { return s[(unsigned char)c >> 3] & (1 << (c & 7)); }

bool classMatch(int cls, int c) {
  switch (cls) {
    case 'a': return std::isalpha(c);
    case 'A': return !std::isalpha(c);
    case 'w': return std::isalnum(c) || c == '_';
    case 'W': return !(std::isalnum(c) || c == '_');
    case 's': return std::isspace(c);
    case 'S': return !std::isspace(c);
    case 'd': return std::isdigit(c);
    case 'D': return !std::isdigit(c);
    case 'x': return std::isxdigit(c);
    case 'X': return !std::isxdigit(c);
    case 'c': return std::iscntrl(c);
    case 'C': return !std::iscntrl(c);
    case 'p': return std::ispunct(c);
    case 'P': return !std::ispunct(c);
    case 'l': return std::islower(c);
    case 'u': return std::isupper(c);
    default: return false;
  }
}

bool isClassLetter(int c) { return std::strchr("aAwWsSdDxXcCpPlu", c) != nullptr && c; }

int escapeChar(int c) {
  switch (c) {
    case 't': return '\t';
    case 'n': return '\n';
    case 'r': return '\r';
    case 'f': return '\f';
    case 'v': return '\v';
    case 'a': return '\a';
    case 'e': return 27;
    default: return c;
  }
}

class Parser {
 public:
  Parser(SQRex& r, const char* p) : r_(r), p_(p) {}

  // Builds alternatives ending in 'end'; returns the entry.
  SQRex::Node* parseAlternation(SQRex::Node* groupNode, SQRex::Node* end) {
    for (;;) {
      SQRex::Node* head = parseSequence(end);
      groupNode->alts.push_back(head);
      if (*p_ == '|') {
        p_++;
        continue;
      }
      return groupNode;
    }
  }

  bool ok() const { return !r_.error; }
  const char* rest() const { return p_; }

 private:
  void fail(const char* msg) {
    if (!r_.error) r_.error = msg;
  }

  // A sequence of pieces linked together and ending at 'end'.
  SQRex::Node* parseSequence(SQRex::Node* end) {
    SQRex::Node* head = nullptr;
    SQRex::Node** tail = &head;
    while (*p_ && *p_ != '|' && *p_ != ')' && ok()) {
      SQRex::Node* first = nullptr;
      SQRex::Node* last = nullptr;
      parsePiece(first, last);
      if (!ok()) break;
      *tail = first;
      tail = &last->next;
    }
    *tail = end;
    return head;
  }

  // An atom with an optional repeat: [first..last] is the piece's chain.
  void parsePiece(SQRex::Node*& first, SQRex::Node*& last) {
    SQRex::Node* afirst = nullptr;
    SQRex::Node* alast = nullptr;
    parseAtom(afirst, alast);
    if (!ok()) return;
    int min, max;
    if (!parseQuantifier(min, max)) {
      first = afirst;
      last = alast;
      return;
    }
    if (afirst->kind == SQRex::Bol || afirst->kind == SQRex::Eol) {
      fail("nothing to repeat");
      return;
    }
    SQRex::Node* start = r_.make(SQRex::RepStart);
    SQRex::Node* rep = r_.make(SQRex::Rep);
    start->value = rep->value = r_.nrepeats++;
    rep->min = min;
    rep->max = max;
    rep->body = afirst;
    alast->next = rep;  // loop back
    start->next = rep;
    first = start;
    last = rep;
  }

  bool parseQuantifier(int& min, int& max) {
    switch (*p_) {
      case '*': p_++; min = 0; max = 0xFFFF; return true;
      case '+': p_++; min = 1; max = 0xFFFF; return true;
      case '?': p_++; min = 0; max = 1; return true;
      case '{': {
        const char* q = p_ + 1;
        if (!std::isdigit((unsigned char)*q)) return false;
        min = 0;
        while (std::isdigit((unsigned char)*q) && min < 0xFFFF) min = min * 10 + (*q++ - '0');
        max = min;
        if (*q == ',') {
          q++;
          if (std::isdigit((unsigned char)*q)) {
            max = 0;
            while (std::isdigit((unsigned char)*q) && max < 0xFFFF) max = max * 10 + (*q++ - '0');
          } else {
            max = 0xFFFF;
          }
        }
        if (*q != '}' || max < min) {
          fail("invalid repeat");
          return false;
        }
        p_ = q + 1;
        return true;
      }
      default: return false;
    }
  }

  void parseAtom(SQRex::Node*& first, SQRex::Node*& last) {
    char c = *p_;
    switch (c) {
      case '(': {
        p_++;
        int cap = -1;
        if (p_[0] == '?' && p_[1] == ':') {
          p_ += 2;
        } else {
          cap = r_.ncaptures++;
        }
        SQRex::Node* g = r_.make(SQRex::Group);
        SQRex::Node* e = r_.make(SQRex::GroupEnd);
        g->value = e->value = cap;
        e->group = g;
        parseAlternation(g, e);
        if (*p_ != ')') {
          fail("expected ')'");
          return;
        }
        p_++;
        first = g;
        last = e;
        return;
      }
      case '.': p_++; first = last = r_.make(SQRex::Any); return;
      case '^': p_++; first = last = r_.make(SQRex::Bol); return;
      case '$': p_++; first = last = r_.make(SQRex::Eol); return;
      case '[': parseSet(first); last = first; return;
      case '*': case '+': case '?': case '{': fail("nothing to repeat"); return;
      case '\\': {
        p_++;
        char e = *p_;
        if (!e) {
          fail("trailing escape");
          return;
        }
        p_++;
        if (e == 'b' || e == 'B') {
          first = last = r_.make(e == 'b' ? SQRex::WordB : SQRex::NotWordB);
          return;
        }
        SQRex::Node* n = r_.make(SQRex::Set);
        if (isClassLetter(e)) {
          for (int ch = 1; ch < 256; ch++)
            if (classMatch(e, ch)) setBit(n->set, ch);
        } else {
          setBit(n->set, escapeChar(e));
        }
        first = last = n;
        return;
      }
      default: {
        p_++;
        SQRex::Node* n = r_.make(SQRex::Char);
        n->value = (unsigned char)c;
        first = last = n;
        return;
      }
    }
  }

  void parseSet(SQRex::Node*& out) {
    p_++;
    SQRex::Node* n = r_.make(SQRex::Set);
    if (*p_ == '^') {
      n->negate = true;
      p_++;
    }
    bool firstChar = true;
    while (*p_ && (*p_ != ']' || firstChar)) {
      firstChar = false;
      int lo;
      if (*p_ == '\\') {
        p_++;
        if (!*p_) break;
        char e = *p_++;
        if (isClassLetter(e)) {
          for (int ch = 1; ch < 256; ch++)
            if (classMatch(e, ch)) setBit(n->set, ch);
          continue;
        }
        lo = escapeChar(e);
      } else {
        lo = (unsigned char)*p_++;
      }
      if (*p_ == '-' && p_[1] && p_[1] != ']') {
        p_++;
        int hi = (unsigned char)*p_++;
        if (hi < lo) {
          fail("invalid range");
          return;
        }
        for (int ch = lo; ch <= hi; ch++) setBit(n->set, ch);
      } else {
        setBit(n->set, lo);
      }
    }
    if (*p_ != ']') {
      fail("expected ']'");
      return;
    }
    p_++;
    out = n;
  }

  SQRex& r_;
  const char* p_;
};

bool isWord(int c) { return std::isalnum(c) || c == '_'; }

bool matchHere(SQRex& r, SQRex::Node* n, const char* p) {
  if (++r.depth > kMaxDepth) {
    r.depth--;
    return false;
  }
  struct DepthOut {
    SQRex& r;
    ~DepthOut() { r.depth--; }
  } out{r};
  while (n) {
    switch (n->kind) {
      case SQRex::Match:
        r.capEnd[0] = p;
        return true;
      case SQRex::Char:
        if (p >= r.eol || (unsigned char)*p != n->value) return false;
        p++;
        n = n->next;
        break;
      case SQRex::Any:
        if (p >= r.eol) return false;
        p++;
        n = n->next;
        break;
      case SQRex::Set:
        if (p >= r.eol || hasBit(n->set, (unsigned char)*p) == n->negate) return false;
        p++;
        n = n->next;
        break;
      case SQRex::Bol:
        if (p != r.bol) return false;
        n = n->next;
        break;
      case SQRex::Eol:
        if (p != r.eol) return false;
        n = n->next;
        break;
      case SQRex::WordB:
      case SQRex::NotWordB: {
        bool before = p > r.bol && isWord((unsigned char)p[-1]);
        bool after = p < r.eol && isWord((unsigned char)*p);
        if ((before != after) != (n->kind == SQRex::WordB)) return false;
        n = n->next;
        break;
      }
      case SQRex::Group: {
        const char* savedB = n->value >= 0 ? r.capBegin[size_t(n->value)] : nullptr;
        const char* savedE = n->value >= 0 ? r.capEnd[size_t(n->value)] : nullptr;
        for (SQRex::Node* alt : n->alts) {
          if (n->value >= 0) r.capBegin[size_t(n->value)] = p;
          if (matchHere(r, alt, p)) return true;
        }
        if (n->value >= 0) {
          r.capBegin[size_t(n->value)] = savedB;
          r.capEnd[size_t(n->value)] = savedE;
        }
        return false;
      }
      case SQRex::GroupEnd: {
        if (n->value < 0) {
          n = n->next;
          break;
        }
        const char* saved = r.capEnd[size_t(n->value)];
        r.capEnd[size_t(n->value)] = p;
        if (matchHere(r, n->next, p)) return true;
        r.capEnd[size_t(n->value)] = saved;
        return false;
      }
      case SQRex::RepStart: {
        size_t id = size_t(n->value);
        int savedCount = r.counts[id];
        const char* savedPos = r.lastPos[id];
        r.counts[id] = 0;
        r.lastPos[id] = nullptr;
        if (matchHere(r, n->next, p)) return true;
        r.counts[id] = savedCount;
        r.lastPos[id] = savedPos;
        return false;
      }
      case SQRex::Rep: {
        size_t id = size_t(n->value);
        int cnt = r.counts[id];
        const char* lp = r.lastPos[id];
        // one more round (greedy), unless the last round matched nothing
        if (cnt < n->max && !(cnt > 0 && lp == p)) {
          r.counts[id] = cnt + 1;
          r.lastPos[id] = p;
          if (matchHere(r, n->body, p)) return true;
          r.counts[id] = cnt;
          r.lastPos[id] = lp;
        }
        if (cnt < n->min) return false;
        n = n->next;
        break;
      }
    }
  }
  return false;
}

bool matchAt(SQRex& r, const char* p) {
  for (auto& c : r.capBegin) c = nullptr;
  for (auto& c : r.capEnd) c = nullptr;
  r.depth = 0;
  r.capBegin[0] = p;
  return matchHere(r, r.start, p);
}

}  // namespace

SQRex* sqstd_rex_compile(const SQChar* pattern, const SQChar** error) {
  auto* r = new SQRex();
  SQRex::Node* match = r->make(SQRex::Match);
  SQRex::Node* top = r->make(SQRex::Group);
  SQRex::Node* end = r->make(SQRex::GroupEnd);
  top->value = end->value = -1;
  end->group = top;
  end->next = match;
  Parser p(*r, pattern);
  p.parseAlternation(top, end);
  if (!r->error && *p.rest()) r->error = "unexpected character";
  if (r->error) {
    if (error) *error = r->error;
    delete r;
    return nullptr;
  }
  r->start = top;
  r->capBegin.resize(size_t(r->ncaptures));
  r->capEnd.resize(size_t(r->ncaptures));
  r->counts.resize(size_t(r->nrepeats));
  r->lastPos.resize(size_t(r->nrepeats));
  return r;
}

void sqstd_rex_free(SQRex* exp) { delete exp; }

SQBool sqstd_rex_match(SQRex* exp, const SQChar* text) {
  exp->bol = text;
  exp->eol = text + std::strlen(text);
  return matchAt(*exp, text) && exp->capEnd[0] == exp->eol ? SQTrue : SQFalse;
}

SQBool sqstd_rex_searchrange(SQRex* exp, const SQChar* text_begin, const SQChar* text_end, const SQChar** out_begin,
                             const SQChar** out_end) {
  exp->bol = text_begin;
  exp->eol = text_end;
  for (const char* p = text_begin; p <= text_end; p++) {
    if (matchAt(*exp, p)) {
      if (out_begin) *out_begin = p;
      if (out_end) *out_end = exp->capEnd[0];
      return SQTrue;
    }
  }
  return SQFalse;
}

SQBool sqstd_rex_search(SQRex* exp, const SQChar* text, const SQChar** out_begin, const SQChar** out_end) {
  return sqstd_rex_searchrange(exp, text, text + std::strlen(text), out_begin, out_end);
}

SQInteger sqstd_rex_getsubexpcount(SQRex* exp) { return exp->ncaptures; }

SQBool sqstd_rex_getsubexp(SQRex* exp, SQInteger n, SQRexMatch* subexp) {
  if (n < 0 || n >= exp->ncaptures) return SQFalse;
  const char* b = exp->capBegin[size_t(n)];
  const char* e = exp->capEnd[size_t(n)];
  subexp->begin = b;
  subexp->len = b && e ? SQInteger(e - b) : 0;
  return SQTrue;
}
