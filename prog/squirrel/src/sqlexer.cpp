/*
 * Cuts a script into tokens on demand. The caller repeats next(), which runs lex() to skip blanks
 * and comments and pick a branch by the first character; strings and numbers go to their own
 * readers. A token is returned as an int, while its value is left in text_, int_ or float_, to be
 * read before a later token overwrites it. Consuming goes through getc(), which keeps line and
 * column in step with the position, and peekc() looks ahead without moving. Errors leave as a
 * thrown CompileError.
 */
#include "sqlexer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sq {

namespace {
struct Keyword {
  const char* text;
  int token;
};
// Searched in both directions: lex() maps a finished word to its token, and tokenText() maps a
// token back to its spelling. Matching is exact and case-sensitive, so "While" is an identifier.
const Keyword kKeywords[] = {
    {"while", TK_WHILE}, {"do", TK_DO}, {"if", TK_IF}, {"else", TK_ELSE}, {"break", TK_BREAK},
    {"continue", TK_CONTINUE}, {"return", TK_RETURN}, {"null", TK_NULL}, {"function", TK_FUNCTION},
    {"local", TK_LOCAL}, {"for", TK_FOR}, {"foreach", TK_FOREACH}, {"in", TK_IN}, {"typeof", TK_TYPEOF},
    {"delegate", TK_DELEGATE}, {"delete", TK_DELETE}, {"try", TK_TRY}, {"catch", TK_CATCH},
    {"throw", TK_THROW}, {"clone", TK_CLONE}, {"yield", TK_YIELD}, {"resume", TK_RESUME},
    {"switch", TK_SWITCH}, {"case", TK_CASE}, {"default", TK_DEFAULT}, {"this", TK_THIS},
    {"parent", TK_PARENT}, {"class", TK_CLASS}, {"extends", TK_EXTENDS},
    {"constructor", TK_CONSTRUCTOR}, {"instanceof", TK_INSTANCEOF}, {"vargc", TK_VARGC},
    {"vargv", TK_VARGV}, {"true", TK_TRUE}, {"false", TK_FALSE}, {"static", TK_STATIC},
    {"enum", TK_ENUM}, {"const", TK_CONST}, {"__LINE__", TK_LINE}, {"__FILE__", TK_FILE},
};
// Indexed by token minus TK_EQ, so the order must follow the enum from TK_EQ to TK_ATTR_CLOSE.
// TK_SHIFTL, for example, is 14 places after TK_EQ and finds "<<" at index 14.
const char* kOperatorTexts[] = {"==", "!=", "<=", ">=", "&&", "||", "<-", "++", "--", "+=", "-=",
                                "*=", "/=", "%=", "<<", ">>", ">>>", "::", "...", "<=>", "</", "/>"};

bool isIdStart(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isHex(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
}  // namespace

Lexer::Lexer(const char* src, size_t len) : src_(src), len_(len) {}

// Reports where the current token began, not where reading stopped: an unclosed block comment is
// reported at its opening characters.
void Lexer::error(const char* msg) const { throw CompileError{str(msg), tokLine_, tokCol_}; }

// buf needs room for two chars and is written only for single-character tokens, where the result
// points into it. Otherwise the result is a constant string and buf stays untouched.
const char* Lexer::tokenText(int tok, char* buf) {
  if (tok == TK_EOF) return "end of file";
  if (tok < 256) {
    buf[0] = char(tok);
    buf[1] = 0;
    return buf;
  }
  if (tok == TK_IDENTIFIER) return "IDENTIFIER";
  if (tok == TK_STRING_LITERAL) return "STRING_LITERAL";
  if (tok == TK_INTEGER) return "INTEGER";
  if (tok == TK_FLOAT) return "FLOAT";
  if (tok >= TK_EQ && tok <= TK_ATTR_CLOSE) return kOperatorTexts[tok - TK_EQ];
  for (const Keyword& k : kKeywords)
    if (k.token == tok) return k.text;
  return "?";
}

int Lexer::getc() {
  int c = peekc();
  // At the end of input the position stays put and the result is 0, so reading past the end is
  // harmless to the bounds.
  if (pos_ < len_) pos_++;
  if (c == '\n') {
    line_++;
    col_ = 1;
  } else {
    col_++;
  }
  return c;
}

int Lexer::next() {
  // Must be saved before lex() overwrites tokLine_ with the start of the new token.
  prevLine_ = tokLine_;
  token_ = lex();
  return token_;
}

void Lexer::skipBlockComment() {
  getc();
  getc();
  for (;;) {
    if (pos_ >= len_) error("missing \"*/\" in comment");
    if (peekc() == '*' && peekc(1) == '/') {
      getc();
      getc();
      return;
    }
    getc();
  }
}

int Lexer::lex() {
  for (;;) {
    // Recorded again on each pass, so after blanks and comments the position is that of the token
    // itself.
    tokLine_ = line_;
    tokCol_ = col_;
    int c = peekc();
    // a zero byte ends the script, as when a caller passes the terminating zero
    if (pos_ >= len_ || c == 0) return TK_EOF;
    switch (c) {
      case ' ': case '\t': case '\r': case '\n': case '\f': case '\v': getc(); continue;
      case '#':
        while (pos_ < len_ && peekc() != '\n') getc();
        continue;
      case '/':
        if (peekc(1) == '/') {
          while (pos_ < len_ && peekc() != '\n') getc();
          continue;
        }
        if (peekc(1) == '*') {
          skipBlockComment();
          continue;
        }
        getc();
        if (peekc() == '=') { getc(); return TK_DIVEQ; }
        if (peekc() == '>') { getc(); return TK_ATTR_CLOSE; }
        return '/';
      case '=':
        getc();
        if (peekc() == '=') { getc(); return TK_EQ; }
        return '=';
      case '<':
        getc();
        // Longer operators are tried before shorter ones: "<=>" becomes one token, while "<="
        // followed by anything else stops at TK_LE.
        if (peekc() == '=') {
          getc();
          if (peekc() == '>') { getc(); return TK_3WAYSCMP; }
          return TK_LE;
        }
        if (peekc() == '-') { getc(); return TK_NEWSLOT; }
        if (peekc() == '<') { getc(); return TK_SHIFTL; }
        if (peekc() == '/') { getc(); return TK_ATTR_OPEN; }
        return '<';
      case '>':
        getc();
        if (peekc() == '=') { getc(); return TK_GE; }
        if (peekc() == '>') {
          getc();
          if (peekc() == '>') { getc(); return TK_USHIFTR; }
          return TK_SHIFTR;
        }
        return '>';
      case '!':
        getc();
        if (peekc() == '=') { getc(); return TK_NE; }
        return '!';
      case '@':
        getc();
        if (peekc() == '"') return readString('"', true);
        return '@';
      case '"':
      case '\'':
        return readString(c, false);
      case '{': case '}': case '(': case ')': case '[': case ']': case ';': case ',': case '?':
      case '^': case '~':
        getc();
        return c;
      case '.':
        getc();
        // Both following dots are checked before either is consumed, so ".." yields two separate
        // '.' tokens.
        if (peekc() == '.' && peekc(1) == '.') { getc(); getc(); return TK_VARPARAMS; }
        return '.';
      case '&':
        getc();
        if (peekc() == '&') { getc(); return TK_AND; }
        return '&';
      case '|':
        getc();
        if (peekc() == '|') { getc(); return TK_OR; }
        return '|';
      case ':':
        getc();
        if (peekc() == ':') { getc(); return TK_DOUBLE_COLON; }
        return ':';
      case '*':
        getc();
        if (peekc() == '=') { getc(); return TK_MULEQ; }
        return '*';
      case '%':
        getc();
        if (peekc() == '=') { getc(); return TK_MODEQ; }
        return '%';
      case '-':
        getc();
        if (peekc() == '=') { getc(); return TK_MINUSEQ; }
        if (peekc() == '-') { getc(); return TK_MINUSMINUS; }
        return '-';
      case '+':
        getc();
        if (peekc() == '=') { getc(); return TK_PLUSEQ; }
        if (peekc() == '+') { getc(); return TK_PLUSPLUS; }
        return '+';
      default:
        if (isDigit(c)) return readNumber();
        if (isIdStart(c)) {
          text_.clear();
          while (isIdStart(peekc()) || isDigit(peekc())) text_ += char(getc());
          // Looked up only once the whole word is read, so "format" is not taken for "for".
          for (const Keyword& k : kKeywords)
            if (text_ == k.text) return k.token;
          return TK_IDENTIFIER;
        }
        getc();
        error("unexpected character");
    }
  }
}

// Reads a literal from its opening delimiter to its closing one, leaving the decoded characters in
// text_. A verbatim string keeps backslashes and newlines as they are, and a doubled quote stands
// for one: @"a""b" gives a"b.
int Lexer::readString(int delim, bool verbatim) {
  getc();
  text_.clear();
  for (;;) {
    if (pos_ >= len_) error("unfinished string");
    int c = getc();
    if (c == delim) {
      if (verbatim && peekc() == delim) {
        text_ += char(getc());
        continue;
      }
      break;
    }
    if (c == '\n' && !verbatim) error("newline in a constant");
    if (c == '\\' && !verbatim) {
      int e = getc();
      switch (e) {
        case 't': text_ += '\t'; break;
        case 'a': text_ += '\a'; break;
        case 'b': text_ += '\b'; break;
        case 'n': text_ += '\n'; break;
        case 'r': text_ += '\r'; break;
        case 'v': text_ += '\v'; break;
        case 'f': text_ += '\f'; break;
        // A zero byte and nothing more: digits after it are ordinary characters, so "\012" is
        // three characters long.
        case '0': text_ += '\0'; break;
        case '\\': text_ += '\\'; break;
        case '"': text_ += '"'; break;
        case '\'': text_ += '\''; break;
        case 'x': {
          if (!isHex(peekc())) error("hexadecimal number expected");
          int v = 0;
          // Takes one or two digits, so "\x41B" is 'A' followed by 'B': 4, then 4 * 16 + 1 = 65.
          for (int i = 0; i < 2 && isHex(peekc()); i++) {
            int h = getc();
            // Setting bit 0x20 folds 'A'-'F' onto 'a'-'f', so one subtraction serves both cases.
            v = v * 16 + (isDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
          }
          text_ += char(v);
          break;
        }
        default: error("unrecognised escaper char");
      }
      continue;
    }
    text_ += char(c);
  }
  // A single-quoted literal is an integer and must decode to exactly one byte. Going through
  // unsigned char keeps it in 0 to 255, so '\xff' is 255 and not -1.
  if (delim == '\'') {
    if (text_.size() != 1) error("invalid character");
    int_ = (unsigned char)text_[0];
    return TK_INTEGER;
  }
  return TK_STRING_LITERAL;
}

int Lexer::readNumber() {
  size_t start = pos_;
  if (peekc() == '0' && (peekc(1) == 'x' || peekc(1) == 'X')) {
    getc();
    getc();
    if (!isHex(peekc())) error("expected hex number");
    // Unsigned 32-bit arithmetic wraps, so only the last eight digits count: 0x123456789 gives
    // 0x23456789.
    uint32_t v = 0;
    while (isHex(peekc())) {
      int h = getc();
      v = v * 16 + uint32_t(isDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
    }
    int_ = SQInteger(v);
    return TK_INTEGER;
  }
  bool isFloat = false;
  while (isDigit(peekc())) getc();
  // The dot belongs to the number only if a digit follows. "1.5" is one float, but in "1.x" the
  // dot is left for the next token.
  if (peekc() == '.' && isDigit(peekc(1))) {
    isFloat = true;
    getc();
    while (isDigit(peekc())) getc();
  }
  if (peekc() == 'e' || peekc() == 'E') {
    // An 'e' without exponent digits is not part of the number, so the position is put back:
    // "12em" gives the integer 12, then the identifier "em".
    size_t save = pos_;
    SQInteger sl = line_, sc = col_;
    getc();
    if (peekc() == '+' || peekc() == '-') getc();
    if (isDigit(peekc())) {
      isFloat = true;
      while (isDigit(peekc())) getc();
    } else {
      pos_ = save;
      line_ = sl;
      col_ = sc;
    }
  }
  // The copy gives the conversion functions a terminated string that ends with this token; the
  // source is bounded only by its length.
  str num(src_ + start, pos_ - start);
  if (isFloat) {
    float_ = std::strtof(num.c_str(), nullptr);
    return TK_FLOAT;
  }
  // 2.x has no octal literals: a leading zero is still decimal
  uint64_t v = std::strtoull(num.c_str(), nullptr, 10);
  int_ = SQInteger(uint32_t(v));
  return TK_INTEGER;
}

}  // namespace sq
