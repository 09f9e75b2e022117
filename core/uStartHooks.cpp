/*
 * One TStartHooks, made on first use and shared by every caller.
 */
#include "uStartHooks.h"

TStartHooks& StartHooks() {
  static TStartHooks hooks;
  return hooks;
}
