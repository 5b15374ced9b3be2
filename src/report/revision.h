#pragma once

#include <QStringView>
#include <optional>

// Reads text as a general decimal integer (Unicode digits and white space, one sign,
// single underscores between digits); nullopt when it is not one or does not fit in 64 bits.
std::optional<long long> read_integer(QStringView text);

// True when text reads as an integer of at least 2.
bool is_valid(QStringView text);
