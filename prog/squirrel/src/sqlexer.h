// Turns source text into tokens, tracking line and column for error reports.
#pragma once
#include "sqmem.h"

namespace sq {

enum Token : int {
  TK_EOF = 0,
  // single characters use their own code (below 256)
  TK_IDENTIFIER = 256, TK_STRING_LITERAL, TK_INTEGER, TK_FLOAT, TK_EQ, TK_NE, TK_LE, TK_GE, TK_AND,
  TK_OR, TK_NEWSLOT, TK_PLUSPLUS, TK_MINUSMINUS, TK_PLUSEQ, TK_MINUSEQ, TK_MULEQ, TK_DIVEQ, TK_MODEQ,
  TK_SHIFTL, TK_SHIFTR, TK_USHIFTR, TK_DOUBLE_COLON, TK_VARPARAMS, TK_3WAYSCMP, TK_ATTR_OPEN,
  TK_ATTR_CLOSE,
  // keywords
  TK_WHILE, TK_DO, TK_IF, TK_ELSE, TK_BREAK, TK_CONTINUE, TK_RETURN, TK_NULL, TK_FUNCTION, TK_LOCAL,
  TK_FOR, TK_FOREACH, TK_IN, TK_TYPEOF, TK_DELEGATE, TK_DELETE, TK_TRY, TK_CATCH, TK_THROW, TK_CLONE,
  TK_YIELD, TK_RESUME, TK_SWITCH, TK_CASE, TK_DEFAULT, TK_THIS, TK_PARENT, TK_CLASS, TK_EXTENDS,
  TK_CONSTRUCTOR, TK_INSTANCEOF, TK_VARGC, TK_VARGV, TK_TRUE, TK_FALSE, TK_STATIC, TK_ENUM, TK_CONST,
  TK_LINE, TK_FILE,
};

// A compile error: message plus position.
struct CompileError {
  str message;
  SQInteger line;
  SQInteger column;
};

class Lexer {
 public:
  Lexer(const char* src, size_t len);
  int next();  // advances and returns the new current token
  int token() const { return token_; }
  const str& text() const { return text_; }  // identifier or string literal
  SQInteger intValue() const { return int_; }
  SQFloat floatValue() const { return float_; }
  SQInteger line() const { return tokLine_; }
  SQInteger column() const { return tokCol_; }
  SQInteger prevLine() const { return prevLine_; }
  [[noreturn]] void error(const char* msg) const;
  static const char* tokenText(int tok, char* buf);

 private:
  int peekc(size_t ahead = 0) const { return pos_ + ahead < len_ ? (unsigned char)src_[pos_ + ahead] : 0; }
  int getc();
  int lex();
  int readString(int delim, bool verbatim);
  int readNumber();
  void skipBlockComment();

  const char* src_;
  size_t len_;
  size_t pos_ = 0;
  SQInteger line_ = 1;
  SQInteger col_ = 1;
  SQInteger tokLine_ = 1;
  SQInteger tokCol_ = 1;
  SQInteger prevLine_ = 1;
  int token_ = TK_EOF;
  str text_;
  SQInteger int_ = 0;
  SQFloat float_ = 0;
};

}  // namespace sq
