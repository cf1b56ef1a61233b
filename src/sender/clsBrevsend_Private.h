#pragma once

// What the sender's files share.
namespace {

// The error number of a server name that does not resolve.
constexpr long kHostNotFound = 11001;

}
