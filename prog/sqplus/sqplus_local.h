// Inside the binding layer: what the machine's shutdown must clear.
#pragma once

namespace SqPlus
{
// Drops the member variable tables of every bound class.
void forget_member_vars();
} // namespace SqPlus
