#pragma once

#include <stdexcept>

namespace stylvane {

/// A refusal the engine can explain: carries one complete user-facing message, verbatim.
class ConversionError : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
};

/// A malformed CIM structure: a member the engine needs is missing or of the wrong kind.
/// Not a ConversionError: it ends the whole run.
class CimError : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
};

}  // namespace stylvane
