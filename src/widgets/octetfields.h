#pragma once
// The four fields of an IP address entered as one address: "." goes on to the next field, a
// digit typed into a full field goes on into the next one, and a whole address typed or pasted
// into a field spreads over the four.

#include <array>

class QLineEdit;

// Joins the four fields, in the order of the address. The fields keep their key filter (it
// is installed first); a field takes up to the 15 characters of a whole address, so that a
// pasted one arrives whole to be spread, while typing still stops at three digits.
void JoinOctetFields(const std::array<QLineEdit*, 4>& fields);
