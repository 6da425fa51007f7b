#pragma once
// Where a dump job delivers its messages. The connection manager implements
// it over the controller socket (frame the payload with its message type,
// write it, wait for the acknowledgement); tests use an in-process sink.

#include <string_view>

namespace dump {

class MessageSink {
public:
  virtual ~MessageSink() = default;

  // Each call delivers one payload and blocks until the controller has
  // acknowledged it. Returns false when delivery has stopped (the job was
  // deleted or the connection is gone).
  virtual bool SendQueryMsg(std::string_view payload) = 0;
  virtual bool SendRowMsg(std::string_view payload) = 0;
  virtual bool SendXidMsg(std::string_view payload) = 0;
  virtual bool SendGtidMsg(std::string_view payload) = 0;
};

}  // namespace dump
