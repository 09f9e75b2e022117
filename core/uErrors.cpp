/*
 * Gives any exception a kind name and text, taking both from ESkaloError when it is one.
 */
#include "uErrors.h"

QString ExceptionKind(const std::exception& e) {
  if (auto* s = dynamic_cast<const ESkaloError*>(&e)) return s->Kind();
  // bad_alloc alone gets a kind of its own.
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "EOutOfMemory";
  return "Exception";
}

QString ExceptionText(const std::exception& e) {
  if (auto* s = dynamic_cast<const ESkaloError*>(&e)) return s->Message();
  return QString::fromLocal8Bit(e.what());
}
