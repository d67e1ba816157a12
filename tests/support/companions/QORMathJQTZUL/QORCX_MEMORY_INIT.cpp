// The memory companion of the test-support library: reads "QORCX_MEMORY" as
// comma-separated words and sets the session's mode, strategy and companion
// flags from them ("mode=N", "strategy=N", "guard", "accounting",
// "endnotice", "noexits").
#include <cstdlib>
#include <cstring>
#include <string>

#include "QORMathematics/QORZULemoryPOOL_Session.h"

extern "C" __attribute__((visibility("default"))) void QORCX_MEMORY_INIT(QORZULemoryPOOL_Session* s,
                                                                         const char* settings) {
  using S = QORZULemoryPOOL_Session;
  std::string text = settings ? settings : "";
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t comma = text.find(',', pos);
    std::string word = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    if (word.rfind("mode=", 0) == 0)
      s->_Flags = (s->_Flags & ~S::Flag_Mode) | (std::atoi(word.c_str() + 5) & S::Flag_Mode);
    else if (word.rfind("strategy=", 0) == 0)
      s->_DefaultStrategy = std::atoi(word.c_str() + 9);
    else if (word == "guard")
      s->_Flags |= S::Flag_GuardWords;
    else if (word == "accounting")
      s->_Flags |= S::Flag_SizeAccounting;
    else if (word == "endnotice")
      s->_Flags |= S::Flag_EndNotice;
    else if (word == "noexits")
      s->_Flags |= S::Flag_HarnessExitsOff;
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
}
