#pragma once
// Exceptions of the program. Every exception carries a kind name, since the user is shown
// "Error: " followed by the kind where an error is reported with its kind.

#include <QString>
#include <stdexcept>

class ESkaloError : public std::runtime_error {
 public:
  ESkaloError(const QString& kind, const QString& message)
      : std::runtime_error(message.toStdString()), FKind(kind), FMessage(message) {}
  const QString& Kind() const { return FKind; }
  const QString& Message() const { return FMessage; }

 private:
  QString FKind;
  QString FMessage;
};

// A value that is not what its reader expects (a settings value that is not a whole number).
class EConvertError : public ESkaloError {
 public:
  explicit EConvertError(const QString& message) : ESkaloError("EConvertError", message) {}
};

// A page table used in a way its state does not allow (editing an empty table).
class EDatabaseError : public ESkaloError {
 public:
  explicit EDatabaseError(const QString& message) : ESkaloError("EDatabaseError", message) {}
};

// The kind name and text of any exception, for messages.
QString ExceptionKind(const std::exception& e);
QString ExceptionText(const std::exception& e);
