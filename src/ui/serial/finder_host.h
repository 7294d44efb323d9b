// What the serial page's find uses of the main window: whether a transfer runs, the hold on the
// transfers while the find sends, a fresh port of the window's kind, the line chosen by its
// address and the baud rate, and the window's thread for the reader's hand-offs. The window
// implements it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "serial/port.h"

class IFinderHost {
  public:
    virtual bool IsBusy() const = 0;
    virtual void HoldTransfers(bool held) = 0;
    virtual std::unique_ptr<tarvex::IPort> MakePort() const = 0;
    // The line the serial page chose by its address; empty when it chose a COM number.
    virtual const std::string& Address() const = 0;
    virtual std::int32_t BaudRate() const = 0;
    virtual void PostToOwner(std::function<void()> task) = 0;

  protected:
    ~IFinderHost() = default;
};
