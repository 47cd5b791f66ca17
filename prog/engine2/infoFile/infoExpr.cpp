// Integer expressions: compiled by recursive descent into a short postfix program, then run on a value stack.
#include <infoFile/mvu_infoFile.h>

#include <stdint.h>

namespace
{
enum Op : uint16_t
{
  PUSH, NEG, NOT, OR, AND, XOR, ADD, SUB, MUL, DIV, MOD,
};

// value has a meaning only for PUSH; the other operations take their operands from the stack.
struct Item
{
  uint16_t op;
  int32_t value;
};

constexpr int PROGRAM_ITEMS = 40;
constexpr int STACK_VALUES = 39;
// Lies above every unsigned char, so no byte of the text can be mistaken for the end.
constexpr int END = 256;

class Compiler
{
public:
  explicit Compiler(const char *text) : text(text) { ch = at(0); }

  void orExpr();

  Item program[PROGRAM_ITEMS];
  int items = 0;
  bool overflow = false;

private:
  const char *text;
  int pos = 0;
  int ch;
  bool stopped = false; // a missing ")" or a full program ends the whole expression

  int at(int i) const { return text[i] ? (unsigned char)text[i] : END; }
  void advance()
  {
    // The position stays on the terminator, so repeated calls at the end never read past the text.
    if (ch != END)
      ch = at(++pos);
  }
  void skip()
  {
    while (ch == ' ')
      advance();
  }
  void emit(Op op, int32_t value = 0)
  {
    // A 41st item is dropped and sets both flags: stopped ends the operator loops, and overflow
    // makes evaluate discard the program.
    if (items == PROGRAM_ITEMS)
    {
      overflow = stopped = true;
      return;
    }
    program[items++] = {op, value};
  }
  uint32_t digits(int base);
  void number();
  void andExpr();
  void sum();
  void product();
  void factor();
};

int digit_value(int ch)
{
  if (ch >= '0' && ch <= '9')
    return ch - '0';
  if (ch >= 'a' && ch <= 'f')
    return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F')
    return ch - 'A' + 10;
  // Larger than any base in use, so a character that is no digit ends the loop in digits().
  return 99;
}

uint32_t Compiler::digits(int base)
{
  // No digits at all give 0, and large numbers wrap in 32 bits. In base 2, "102" stops at the 2
  // and gives 2.
  uint32_t value = 0;
  for (int d; (d = digit_value(ch)) < base; advance())
    value = value * uint32_t(base) + uint32_t(d);
  return value;
}

void Compiler::number()
{
  uint32_t value;
  if (ch == '#' || ch == '$')
  {
    int base = ch == '#' ? 2 : 16;
    advance();
    value = digits(base);
  }
  else if (ch == '0')
  {
    advance();
    // Spaces may stand between the 0 and the x, so "0 x10" is 16. If no x follows, the position
    // goes back to just after the 0 and octal digits are read: "017" gives 15.
    int afterZero = pos;
    skip();
    if (ch == 'x' || ch == 'X')
    {
      advance();
      value = digits(16);
    }
    else
    {
      pos = afterZero;
      ch = at(pos);
      value = digits(8);
    }
  }
  else
    value = digits(10);
  emit(PUSH, int32_t(value));
}

// A character that starts no operand emits nothing and is not consumed; the operator loops above
// then decide whether to go on.
void Compiler::factor()
{
  skip();
  if (ch == '(')
  {
    advance();
    orExpr();
    skip();
    if (ch == ')')
      advance();
    else
      stopped = true;
  }
  else if (ch == '-' || ch == '~' || ch == '+')
  {
    // a unary operator takes the whole or-expression after it
    int op = ch;
    advance();
    orExpr();
    // Emitted after its operand, so "-1+2" becomes 1, 2, ADD, NEG and gives -3.
    if (op != '+')
      emit(op == '-' ? NEG : NOT);
  }
  else if (ch == '#' || ch == '$' || (ch >= '0' && ch <= '9'))
    number();
}

// Binds tightest of the binary operators and groups from the left: "8/4/2" is (8/4)/2 = 1. A
// lower-case x also multiplies.
void Compiler::product()
{
  factor();
  for (skip(); !stopped && (ch == '*' || ch == 'x' || ch == '/' || ch == '%'); skip())
  {
    Op op = ch == '/' ? DIV : ch == '%' ? MOD : MUL;
    advance();
    factor();
    emit(op);
  }
}

void Compiler::sum()
{
  product();
  for (skip(); !stopped && (ch == '+' || ch == '-'); skip())
  {
    Op op = ch == '+' ? ADD : SUB;
    advance();
    product();
    emit(op);
  }
}

// "&" and "^" share one level below sums, so "1+2&6" is 3 & 6 = 2.
void Compiler::andExpr()
{
  sum();
  for (skip(); !stopped && (ch == '&' || ch == '^'); skip())
  {
    Op op = ch == '&' ? AND : XOR;
    advance();
    sum();
    emit(op);
  }
}

// Lowest level, and the entry point for the whole text, parentheses and unary operands. Text left
// over after it is ignored, so "3 4" gives 3.
void Compiler::orExpr()
{
  andExpr();
  for (skip(); !stopped && ch == '|'; skip())
  {
    advance();
    andExpr();
    emit(OR);
  }
}

// Values wrap around in 32 bits; division and remainder by 0 give 0.
uint32_t apply(uint16_t op, uint32_t e, uint32_t d)
{
  switch (op)
  {
    case OR: return e | d;
    case AND: return e & d;
    case XOR: return e ^ d;
    case ADD: return e + d;
    case SUB: return e - d;
    case MUL: return e * d;
    // Operands count as signed, so -7 / 2 is -3. The 64-bit step keeps -2147483648 / -1 from
    // overflowing; its result wraps back to -2147483648.
    case DIV: return d ? uint32_t(int64_t(int32_t(e)) / int32_t(d)) : 0;
    default: return d ? uint32_t(int64_t(int32_t(e)) % int32_t(d)) : 0;
  }
}

// An operator on an empty stack is skipped, and a binary one with a single value uses it for both
// sides: "5+" gives 5 + 5 = 10. An empty program gives 0.
int run(const Item *program, int items)
{
  uint32_t stack[STACK_VALUES];
  int depth = 0;
  for (int i = 0; i < items; i++)
  {
    const Item &item = program[i];
    if (item.op == PUSH)
    {
      if (depth < STACK_VALUES) // a value pushed onto a full stack is lost
        stack[depth++] = uint32_t(item.value);
    }
    else if (depth == 0)
      continue;
    else if (item.op == NEG)
      stack[depth - 1] = 0u - stack[depth - 1];
    else if (item.op == NOT)
      stack[depth - 1] = ~stack[depth - 1];
    else if (depth == 1)
      stack[0] = apply(item.op, stack[0], stack[0]);
    else
    {
      // The top value is the right operand, which matters for SUB, DIV and MOD.
      depth--;
      stack[depth - 1] = apply(item.op, stack[depth - 1], stack[depth]);
    }
  }
  return depth ? int32_t(stack[depth - 1]) : 0;
}
} // namespace

int InfoExpr::evaluate(const char *text, bool *tooLong)
{
  // A null text counts as empty and gives 0. An expression that is too long gives 0 as well, so
  // only tooLong tells the two apart.
  Compiler compiler(text ? text : "");
  compiler.orExpr();
  if (tooLong)
    *tooLong = compiler.overflow;
  return compiler.overflow ? 0 : run(compiler.program, compiler.items);
}
