// Object operations of the VM: indexing with delegates and metamethods, arithmetic, comparison,
// conversion to string, cloning, slots.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "sqarray.h"
#include "sqvm.h"

namespace {
const SQObject kNull = {OT_NULL, {nullptr}};

// Tests a tag bit instead of listing types, so one check covers mixed pairs such as an integer
// with a float.
bool isNumeric(const SQObject& o) { return sq_type(o) & SQOBJECT_NUMERIC; }

// Gives null both for a type with no default methods, such as null or userdata, and for one whose
// registered value is not a table, so callers must test the result.
SQTable* defaultDelegate(SQSharedState* ss, SQObjectType t) {
  const SqVal* d;
  switch (t) {
    case OT_TABLE: d = &ss->_tableDelegate; break;
    case OT_ARRAY: d = &ss->_arrayDelegate; break;
    case OT_STRING: d = &ss->_stringDelegate; break;
    case OT_INTEGER: case OT_FLOAT: case OT_BOOL: d = &ss->_numberDelegate; break;
    case OT_CLOSURE: case OT_NATIVECLOSURE: d = &ss->_closureDelegate; break;
    case OT_GENERATOR: d = &ss->_generatorDelegate; break;
    case OT_THREAD: d = &ss->_threadDelegate; break;
    case OT_CLASS: d = &ss->_classDelegate; break;
    case OT_INSTANCE: d = &ss->_instanceDelegate; break;
    case OT_WEAKREF: d = &ss->_weakrefDelegate; break;
    default: return nullptr;
  }
  return sq_type(*d) == OT_TABLE ? _table(*d) : nullptr;
}
// A lookup's _get call: its loop ends on an uncaught null without a throw; the scope of an
// outer lookup comes back on the way out, whichever way that is.
class LookupScope {
 public:
  // Marks the current frame depth as the entry of this lookup and clears the miss flag. With
  // lookups nested at depths 3 and 7, the inner scope saves 3, sets 7, and puts 3 back when it
  // ends.
  explicit LookupScope(SQVM* v) : _v(v), _entry(v->_missEntry), _missed(v->_missed) {
    v->_missEntry = SQInteger(v->_frames.size());
    v->_missed = false;
  }
  ~LookupScope() {
    _v->_missEntry = _entry;
    _v->_missed = _missed;
  }
  LookupScope(const LookupScope&) = delete;
  LookupScope& operator=(const LookupScope&) = delete;

 private:
  SQVM* _v;
  SQInteger _entry;
  bool _missed;
};
}  // namespace

// Leaves by throwing, so code after a call to it is not reached; callers rely on that and write no
// return. Text beyond 511 characters is cut off by vsnprintf.
void SQVM::raise(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  _lasterror = SqVal(makeString(buf));
  _errorHandled = false;
  throw sq::ScriptError{};
}

// Throws a script value as it is, without turning it into text. Null is allowed, and get() reads a
// null thrown from _get as "not found".
void SQVM::raiseValue(const SQObject& v) {
  _lasterror = v;
  _errorHandled = false;
  throw sq::ScriptError{};
}

void SQVM::raiseIdx(const SQObject& key) {
  // The 200-character cap keeps the whole message inside raise()'s 512-byte buffer even for a very
  // long key.
  if (sq_type(key) == OT_STRING) raise("the index '%.200s' does not exist", _string(key)->_val);
  SqVal s;
  // For a table, instance or userdata key this may run its _tostring metamethod, so a script error
  // from there can surface instead of the index error.
  toString(key, s);
  raise("the index '%.200s' does not exist", _string(s)->_val);
}

// A limit of 0 switches the check off. The limit counts from _memBase: with a base of 1000 and a
// limit of 500, 1500 live bytes pass and 1501 raise.
void SQVM::checkMemory() {
  if (_ss->_memLimit && sq::g_liveBytes > _ss->_memBase + _ss->_memLimit) raise("not enough memory");
}

bool SQVM::metaMethod(const SQObject& self, SQMetaMethod mm, SqVal& out) {
  switch (sq_type(self)) {
    case OT_TABLE:
    case OT_USERDATA: {
      // The search starts at the delegate, not at the object: a _get slot stored in the table
      // itself is ordinary data and does not act as a metamethod.
      SQTable* d = sq_type(self) == OT_TABLE ? _table(self)->_delegate : _userdata(self)->_delegate;
      for (; d; d = d->_delegate) {
        SQObject v;
        if (d->get(_ss->_metaNames[mm], v)) {
          out = v;
          return true;
        }
      }
      return false;
    }
    case OT_INSTANCE: {
      // Instances take metamethods from their class's array, indexed by mm, with null meaning
      // undefined. No name lookup happens here.
      const SqVal& m = _instance(self)->_class->_metamethods[mm];
      if (m.isNull()) return false;
      out = m;
      return true;
    }
    default: return false;
  }
}

// Looks a key up through a delegate chain, ending with the chain's _get metamethod.
bool SQVM::getDelegated(SQTable* del, const SQObject& key, SqVal& out) {
  // The nearest delegate holding the key wins. Only slots are read here; get() asks for the
  // metamethod once this has returned false.
  for (SQTable* d = del; d; d = d->_delegate) {
    SQObject v;
    if (d->get(key, v)) {
      out = v;
      return true;
    }
  }
  return false;
}

bool SQVM::getDefault(const SQObject& self, const SQObject& key, SqVal& out) {
  SQTable* d = defaultDelegate(_ss, sq_type(self));
  if (!d) return false;
  SQObject v;
  if (!d->get(key, v)) return false;
  out = v;
  return true;
}

// Tries sources in a fixed order: the object's own content, its delegates, _get, the default
// methods of its type, then the root table. raw drops the three middle steps, while rootFallback
// is decided separately. A miss returns false; only a real error in _get throws.
bool SQVM::get(const SQObject& self, const SQObject& key, SqVal& out, bool raw, bool rootFallback) {
  switch (sq_type(self)) {
    case OT_TABLE: {
      SQObject v;
      if (_table(self)->get(key, v)) {
        out = v;
        return true;
      }
      if (!raw && getDelegated(_table(self)->_delegate, key, out)) return true;
      break;
    }
    case OT_ARRAY:
      if (isNumeric(key)) {
        SQInteger i = tointeger(key);
        SQArray* a = _array(self);
        if (i >= 0 && i < a->size()) {
          out = sq::realVal(a->_values[size_t(i)]);
          return true;
        }
        // A numeric index out of range ends the lookup at once, without trying default methods or
        // the root table. For an array of 3, both 3 and -1 end here, whereas a string key goes on
        // to the default methods.
        return false;
      }
      break;
    case OT_STRING:
      if (isNumeric(key)) {
        SQInteger i = tointeger(key);
        SQString* s = _string(self);
        if (i >= 0 && i < s->_len) {
          // The unsigned cast keeps bytes above 127 positive: 0xE9 reads as 233, not -23.
          out = SqVal::integer(SQInteger((unsigned char)s->_val[i]));
          return true;
        }
        return false;
      }
      break;
    case OT_INSTANCE:
      if (_instance(self)->get(key, out)) return true;
      break;
    case OT_CLASS:
      if (_class(self)->get(key, out)) return true;
      break;
    case OT_USERDATA:
      if (!raw && getDelegated(_userdata(self)->_delegate, key, out)) return true;
      break;
    default: break;
  }
  if (!raw) {
    SqVal mm;
    SQObjectType t = sq_type(self);
    if ((t == OT_TABLE || t == OT_INSTANCE || t == OT_USERDATA) && metaMethod(self, MT_GET, mm)) {
      SqVal keep(self);
      SqVal res;
      // Frame count and stack top are remembered because a throw out of _get can leave both
      // advanced.
      SQInteger frames = SQInteger(_frames.size());
      SQInteger top = _top;
      // a lookup's _get runs with error reporting off: throwing null only means "not found",
      // and a real error is reported where it ends up
      bool raiseError = _raiseError;
      _raiseError = false;
      bool found;
      {
        LookupScope scope(this);
        try {
          // _missed has to be read while the scope is alive, since its destructor restores the
          // outer lookup's flag. A returned value counts only if no miss was recorded.
          found = tryCallWith(mm, self, &key, 1, res) && !_missed;
        } catch (sq::ScriptError&) {
          found = false;
        }
      }
      _raiseError = raiseError;
      if (found) {
        out = res;
        return true;
      }
      // The stack is unwound before the error is examined, so both the rethrow and the continued
      // lookup start from the state before the call.
      _top = top;
      while (SQInteger(_frames.size()) > frames) _frames.pop_back();
      // A null error lets the search continue with the default methods and the root table; any
      // other value travels on to the caller.
      if (!_lasterror.isNull()) throw sq::ScriptError{};
    }
    if (t != OT_USERDATA && getDefault(self, key, out)) return true;
  }
  // The pointer comparison avoids searching the root table a second time when it is the object
  // being indexed. Only its own slots are read, not its delegates.
  if (rootFallback && sq_type(_roottable) == OT_TABLE && _table(_roottable) != _table(self)) {
    SQObject v;
    if (_table(_roottable)->get(key, v)) {
      out = v;
      return true;
    }
  }
  return false;
}

void SQVM::getOrRaise(const SQObject& self, const SQObject& key, SqVal& out) {
  if (!get(self, key, out, false, false)) raiseIdx(key);
}

// Assigns to what already exists and returns false when nothing accepted the write; creating slots
// is the job of newSlot(). Arrays and classes never reach _set, and unsupported types raise
// instead of returning false.
bool SQVM::set(const SQObject& self, const SQObject& key, const SQObject& val, bool raw) {
  switch (sq_type(self)) {
    case OT_TABLE:
      if (_table(self)->set(key, val)) return true;
      break;
    case OT_ARRAY:
      if (isNumeric(key)) {
        SQInteger i = tointeger(key);
        SQArray* a = _array(self);
        if (i >= 0 && i < a->size()) {
          a->_values[size_t(i)] = val;
          return true;
        }
      }
      return false;
    case OT_INSTANCE:
      if (_instance(self)->set(key, val)) return true;
      break;
    case OT_CLASS: {
      SqVal cur;
      // The member must be found first, because the class's newSlot would otherwise be asked to
      // add one through plain assignment.
      if (_class(self)->get(key, cur)) return _class(self)->newSlot(key, val, false);
      return false;
    }
    case OT_USERDATA: break;
    default: raise("trying to set '%s'", sq::typeName(sq_type(self)));
  }
  if (raw) return false;
  SqVal mm;
  if (metaMethod(self, MT_SET, mm)) {
    SQObject args[2] = {key, val};
    SqVal res;
    callWith(mm, self, args, 2, res);
    // The write counts as done whatever _set returned; the metamethod refuses a key only by
    // throwing.
    return true;
  }
  return false;
}

void SQVM::setOrRaise(const SQObject& self, const SQObject& key, const SQObject& val) {
  if (!set(self, key, val, false)) raiseIdx(key);
}

void SQVM::newSlot(const SQObject& self, const SQObject& key, const SQObject& val, bool isStatic) {
  if (sq_type(key) == OT_NULL) raise("null cannot be used as index");
  switch (sq_type(self)) {
    case OT_TABLE: {
      SQTable* t = _table(self);
      SqVal mm;
      // _newslot is consulted only for a key the table does not have yet; an existing key is
      // overwritten directly. Testing _delegate first spares plain tables the extra lookups.
      if (t->_delegate && !t->slot(key) && metaMethod(self, MT_NEWSLOT, mm)) {
        SQObject args[2] = {key, val};
        SqVal res;
        callWith(mm, self, args, 2, res);
        return;
      }
      t->newSlot(key, val);
      // Runs after the insertion, so when the limit is exceeded the error is raised with the slot
      // already in the table.
      checkMemory();
      return;
    }
    case OT_CLASS: newMember(self, key, val, kNull, isStatic); return;
    case OT_INSTANCE: {
      SqVal mm;
      if (!metaMethod(self, MT_NEWSLOT, mm)) raise("class instances do not support the new slot operator");
      SqVal keep(self), res;
      SQObject args[2] = {key, val};
      callWith(mm, self, args, 2, res);
      return;
    }
    default: raise("indexing %s with %s", sq::typeName(sq_type(self)), sq::typeName(sq_type(key)));
  }
}

void SQVM::newMember(const SQObject& cls, const SQObject& key, const SQObject& val, const SQObject& attrs,
                     bool isStatic) {
  SQClass* c = _class(cls);
  const SqVal& nm = c->_metamethods[MT_NEWMEMBER];
  // Keys that name a metamethod bypass the _newmember hook and go into the class directly. For
  // other string keys the hook replaces the storing altogether: neither slot nor attributes are
  // written here.
  if (!nm.isNull() && sq_type(key) == OT_STRING && _ss->metaMethodIndex(key) == MT_LAST) {
    SqVal res;
    SQObject args[4] = {key, val, attrs, SqVal::boolean(isStatic)};
    callWith(nm, cls, args, 4, res);
    return;
  }
  if (!c->newSlot(key, val, isStatic)) raise("trying to modify a class that has already been instantiated");
  if (sq_type(attrs) != OT_NULL) c->setAttributes(key, attrs);
}

// out receives the removed value, or whatever _delslot returned. Without that metamethod, only
// tables can lose a slot.
void SQVM::deleteSlot(const SQObject& self, const SQObject& key, SqVal& out) {
  SQObjectType t = sq_type(self);
  if (t != OT_TABLE && t != OT_USERDATA && t != OT_INSTANCE) raise("cannot delete a slot from %s", sq::typeName(t));
  // a delegate's _delslot takes every delete, whether the slot exists or not
  SqVal mm;
  if (metaMethod(self, MT_DELSLOT, mm)) {
    SqVal keep(self);
    callWith(mm, self, &key, 1, out);
    return;
  }
  if (t != OT_TABLE) raise("cannot delete a slot from %s", sq::typeName(t));
  SqVal* s = _table(self)->slot(key);
  if (!s) raiseIdx(key);
  // The value must be copied out before remove(), because s points into the table's own storage.
  out = sq::realVal(*s);
  _table(self)->remove(key);
}

void SQVM::concat(const SQObject& a, const SQObject& b, SqVal& out) {
  SqVal sa, sb;
  // Both conversions finish before the shared buffer is touched: a _tostring metamethod may itself
  // concatenate and overwrite it. sa and sb also hold the strings that x and y point to.
  toString(a, sa);
  toString(b, sb);
  SQString* x = _string(sa);
  SQString* y = _string(sb);
  size_t n = size_t(x->_len) + size_t(y->_len);
  // Caps the length below 2^31, so the later conversion to SQInteger stays positive.
  if (n > 0x7fffff00u) raise("not enough memory");
  // Counts the new text before building it, so an oversized result is refused without first
  // growing the buffer.
  if (_ss->_memLimit && sq::g_liveBytes + n > _ss->_memBase + _ss->_memLimit) raise("not enough memory");
  auto& buf = _ss->_concatBuffer;  // reused: no allocation per concatenation
  // Grows by half again plus 16 to make resizing rare: for n = 100, a buffer smaller than 101
  // becomes 166 bytes.
  if (buf.size() < n + 1) buf.resize(n + n / 2 + 16);
  __builtin_memcpy(buf.data(), x->_val, size_t(x->_len));
  __builtin_memcpy(buf.data() + x->_len, y->_val, size_t(y->_len));
  out = SqVal(makeString(buf.data(), SQInteger(n)));
}

// Cases are tried in order: two integers, any other numeric pair, string concatenation for +, then
// a metamethod. The order matters: a string plus a table concatenates and does not look for _add.
void SQVM::arith(SQOpcode op, const SQObject& a, const SQObject& b, SqVal& out) {
  SQObjectType ta = sq_type(a), tb = sq_type(b);
  if (ta == OT_INTEGER && tb == OT_INTEGER) {
    // Unsigned arithmetic makes overflow wrap, where signed overflow would be undefined:
    // 2147483647 + 1 gives -2147483648.
    uint32_t x = uint32_t(_integer(a)), y = uint32_t(_integer(b));
    switch (op) {
      case OP_ADD: out.setInteger(SQInteger(x + y)); return;
      case OP_SUB: out.setInteger(SQInteger(x - y)); return;
      case OP_MUL: out.setInteger(SQInteger(x * y)); return;
      case OP_DIV:
        if (y == 0) raise("division by zero");
        // Dividing the smallest integer by -1 overflows and can trap the processor, so -1 is
        // handled as a wrapping negation. Other divisions truncate toward zero: -7 / 2 is -3.
        if (_integer(b) == -1) out.setInteger(SQInteger(0u - x));
        else out.setInteger(_integer(a) / _integer(b));
        return;
      default:
        if (y == 0) raise("modulo by zero");
        // Takes the same overflow out of the remainder; any integer modulo -1 is 0 anyway.
        // Otherwise the sign follows the left operand: -7 % 2 is -1.
        if (_integer(b) == -1) out.setInteger(0);
        else out.setInteger(_integer(a) % _integer(b));
        return;
    }
  }
  if (isNumeric(a) && isNumeric(b)) {
    SQFloat x = tofloat(a), y = tofloat(b);
    switch (op) {
      case OP_ADD: out.setFloat(x + y); return;
      case OP_SUB: out.setFloat(x - y); return;
      case OP_MUL: out.setFloat(x * y); return;
      case OP_DIV: out.setFloat(x / y); return;
      // fmod also keeps the sign of the left operand: -7.5 % 2 gives -1.5.
      default: out.setFloat(std::fmod(x, y)); return;
    }
  }
  if (op == OP_ADD && (ta == OT_STRING || tb == OT_STRING)) {
    concat(a, b, out);
    return;
  }
  // Indexed by op - OP_ADD, as is kOps below, so the five arithmetic opcodes must stay consecutive
  // and in this order.
  static const SQMetaMethod kMeta[] = {MT_ADD, MT_SUB, MT_MUL, MT_DIV, MT_MODULO};
  SqVal mm;
  // Only the left operand is asked for a metamethod; one on the right operand alone leads to the
  // error.
  if (metaMethod(a, kMeta[op - OP_ADD], mm)) {
    SqVal keep(a);
    callWith(mm, a, &b, 1, out);
    return;
  }
  static const char kOps[] = {'+', '-', '*', '/', '%'};
  raise("arith op %c on between '%s' and '%s'", kOps[op - OP_ADD], sq::typeName(ta), sq::typeName(tb));
}

void SQVM::bitwise(SQOpcode op, const SQObject& a, const SQObject& b, SqVal& out) {
  if (sq_type(a) != OT_INTEGER || sq_type(b) != OT_INTEGER)
    raise("bitwise op between '%s' and '%s'", sq::typeName(sq_type(a)), sq::typeName(sq_type(b)));
  SQInteger x = _integer(a), y = _integer(b);
  switch (op) {
    case OP_BAND: out.setInteger(x & y); return;
    case OP_BOR: out.setInteger(x | y); return;
    case OP_BXOR: out.setInteger(x ^ y); return;
    // The mask keeps the shift count in 0..31, as larger counts are undefined in C++: 1 << 33
    // shifts by 1 and gives 2.
    case OP_SHL: out.setInteger(SQInteger(uint32_t(x) << (y & 31))); return;
    // Keeps the sign, while the default case fills with zeros: -8 shifted right by 1 is -4 here
    // and 2147483644 there.
    case OP_SHR: out.setInteger(x >> (y & 31)); return;
    default: out.setInteger(SQInteger(uint32_t(x) >> (y & 31))); return;
  }
}

void SQVM::unaryMinus(const SQObject& a, SqVal& out) {
  switch (sq_type(a)) {
    // Negates in unsigned form, so the smallest integer wraps to itself instead of overflowing.
    case OT_INTEGER: out.setInteger(SQInteger(0u - uint32_t(_integer(a)))); return;
    case OT_FLOAT: out.setFloat(-_float(a)); return;
    default: {
      SqVal mm;
      if (metaMethod(a, MT_UNM, mm)) {
        SqVal keep(a);
        callWith(mm, a, nullptr, 0, out);
        return;
      }
      raise("attempt to negate a %s", sq::typeName(sq_type(a)));
    }
  }
}

// No metamethod is consulted, _cmp included. Tables, strings and other objects are equal only when
// they are the same object, while 1 equals 1.0 through the float comparison.
bool SQVM::isEqual(const SQObject& a, const SQObject& b) {
  if (sq_type(a) == sq_type(b)) {
    switch (sq_type(a)) {
      case OT_NULL: return true;
      case OT_INTEGER:
      case OT_BOOL: return _integer(a) == _integer(b);
      case OT_FLOAT: return _float(a) == _float(b);
      default: return _refcounted(a) == _refcounted(b);
    }
  }
  if (isNumeric(a) && isNumeric(b)) return tofloat(a) == tofloat(b);
  return false;
}

// Callers should test only the sign: the integer from _cmp is passed on unchanged and need not be
// -1, 0 or 1. Types with no ordering raise.
SQInteger SQVM::compare(const SQObject& a, const SQObject& b) {
  SQObjectType ta = sq_type(a), tb = sq_type(b);
  if (ta == OT_INTEGER && tb == OT_INTEGER) return _integer(a) < _integer(b) ? -1 : (_integer(a) > _integer(b) ? 1 : 0);
  if (isNumeric(a) && isNumeric(b)) {
    SQFloat x = tofloat(a), y = tofloat(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (ta == tb) {
    switch (ta) {
      case OT_STRING: {
        int c = std::strcmp(_string(a)->_val, _string(b)->_val);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
      }
      case OT_TABLE:
      case OT_INSTANCE:
      case OT_USERDATA: {
        SqVal mm;
        if (metaMethod(a, MT_CMP, mm)) {
          SqVal keep(a), res;
          callWith(mm, a, &b, 1, res);
          if (sq_type(res) != OT_INTEGER) raise("_cmp must return an integer");
          return _integer(res);
        }
        break;
      }
      case OT_NULL: return 0;
      case OT_BOOL: return _integer(a) - _integer(b);
      default: break;
    }
  }
  raise("comparsion between '%s' and '%s'", sq::typeName(ta), sq::typeName(tb));
}

void SQVM::toString(const SQObject& o, SqVal& out) {
  char buf[64];
  switch (sq_type(o)) {
    case OT_STRING: out = o; return;
    case OT_INTEGER: {
      // decimal digits without printf: integers meet strings often
      char* end = buf + sizeof(buf);
      // Digits are produced last first, so the text grows backwards from the end of buf: -42
      // writes 2, then 4, then the minus sign.
      char* p = end;
      // Negating as unsigned gives the smallest integer its correct magnitude, 2147483648.
      uint32_t u = _integer(o) < 0 ? 0u - uint32_t(_integer(o)) : uint32_t(_integer(o));
      // The body runs at least once so that 0 yields "0" rather than an empty text.
      do {
        *--p = char('0' + u % 10);
        u /= 10;
      } while (u);
      if (_integer(o) < 0) *--p = '-';
      out = SqVal(makeString(p, SQInteger(end - p)));
      return;
    }
    // %g keeps six significant digits and drops trailing zeros: 1.0 becomes "1" and 1234567.0
    // becomes "1.23457e+06".
    case OT_FLOAT: std::snprintf(buf, sizeof(buf), "%g", double(_float(o))); break;
    case OT_BOOL: std::snprintf(buf, sizeof(buf), "%s", _integer(o) ? "true" : "false"); break;
    case OT_NULL: std::snprintf(buf, sizeof(buf), "null"); break;
    case OT_TABLE:
    case OT_INSTANCE:
    case OT_USERDATA: {
      SqVal mm;
      if (metaMethod(o, MT_TOSTRING, mm)) {
        SqVal keep(o), res;
        callWith(mm, o, nullptr, 0, res);
        // A _tostring result that is not a string is ignored, and the type-and-address form below
        // is used, so callers can rely on getting a string.
        if (sq_type(res) == OT_STRING) {
          out = res;
          return;
        }
      }
      [[fallthrough]];
    }
    default:
      std::snprintf(buf, sizeof(buf), "(%s : %p)", sq::typeName(sq_type(o)), (void*)_refcounted(o));
      break;
  }
  out = SqVal(makeString(buf));
}

void SQVM::typeOf(const SQObject& o, SqVal& out) {
  if (sq_type(o) == OT_TABLE || sq_type(o) == OT_INSTANCE || sq_type(o) == OT_USERDATA) {
    SqVal mm;
    if (metaMethod(o, MT_TYPEOF, mm)) {
      SqVal keep(o);
      // The result of _typeof is passed on unchecked and need not be a string.
      callWith(mm, o, nullptr, 0, out);
      return;
    }
  }
  out = SqVal(makeString(sq::typeName(sq_type(o))));
}

void SQVM::clone(const SQObject& o, SqVal& out) {
  switch (sq_type(o)) {
    case OT_ARRAY: {
      SQArray* a = SQArray::create(_ss, 0);
      SqVal c(a);
      // Copies the element values only, so a table held in the array is shared by both arrays.
      a->_values = _array(o)->_values;
      out = c;
      return;
    }
    case OT_TABLE:
    case OT_INSTANCE: {
      SqVal c = sq_type(o) == OT_TABLE ? SqVal(_table(o)->clone()) : SqVal(_instance(o)->clone());
      SqVal mm;
      // _cloned runs on the copy, with the original as its argument, and its result is discarded.
      // A throw from it leaves out unassigned.
      if (metaMethod(c, MT_CLONED, mm)) {
        SqVal res;
        callWith(mm, c, &o, 1, res);
      }
      out = c;
      return;
    }
    default: raise("cloning a %s", sq::typeName(sq_type(o)));
  }
}

bool SQVM::inOp(const SQObject& key, const SQObject& obj) {
  SqVal tmp;
  switch (sq_type(obj)) {
    case OT_TABLE:
    case OT_INSTANCE:
    case OT_CLASS:
    case OT_USERDATA:
    case OT_ARRAY:
    // The raw lookup ignores delegates, _get and default methods. For arrays and strings it tests
    // the index, not the content: with [10, 20], 1 is found and 10 is not.
    case OT_STRING: return get(obj, key, tmp, true, false);
    default: raise("cannot apply 'in' to %s", sq::typeName(sq_type(obj)));
  }
}

void SQVM::createClass(SQClass* base, const SQObject& attrs, SqVal& out) {
  SqVal c(SQClass::create(_ss, base));
  // Attributes are stored before the _inherited hook runs, so the hook can already see them on the
  // new class.
  if (sq_type(attrs) != OT_NULL) _class(c)->_attributes = attrs;
  if (base && !base->_metamethods[MT_INHERITED].isNull()) {
    // the new class is 'this'; its attributes (or null) the argument
    SqVal res, hook = base->_metamethods[MT_INHERITED];
    callWith(hook, c, &attrs, 1, res);
  }
  // Assigned only after the hook has returned: if it throws, the caller's out keeps its former
  // value.
  out = c;
}

void SQVM::createInstance(SQClass* c, SqVal& out) { out = SqVal(SQInstance::create(_ss, c)); }
