#pragma once

#include <QString>

#include <stdexcept>

// A run-time error as the error reporter sees it: a number, a description and the
// procedure ("module_procedure") that raised it. Code throws it where the original
// raised a numbered error; a procedure that traps errors catches it and hands it on.
class BvnError : public std::runtime_error
{
public:
    BvnError(long number, const QString &description, const QString &source = QString());

    long number() const { return m_number; }
    QString description() const { return m_description; }
    QString source() const { return m_source; }

private:
    long m_number;
    QString m_description;
    QString m_source;
};

// Error numbers this system raises itself or maps other failures onto.
namespace BvnErr {
constexpr long TypeMismatch = 13;
constexpr long FileNotFound = 53;
constexpr long FileAlreadyOpen = 55;
constexpr long DiskFull = 61;
constexpr long BadFileName = 52;
constexpr long PermissionDenied = 70;
constexpr long PathFileAccess = 75;
constexpr long PathNotFound = 76;
constexpr long InvalidProcedureCall = 5;
constexpr long Overflow = 6;
constexpr long SubscriptOutOfRange = 9;
constexpr long DatabaseError = 3000; // base for database failures
}
