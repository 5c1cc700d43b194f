// The application-wide cursor: the hourglass while the program is busy, else the default.
#pragma once

class ScreenCursor {
 public:
  virtual ~ScreenCursor() = default;
  virtual void showHourglass() = 0;
  // The default cursor, not whatever showed before the hourglass.
  virtual void showDefault() = 0;
};

class ApplicationCursor : public ScreenCursor {
 public:
  void showHourglass() override;
  void showDefault() override;
};
