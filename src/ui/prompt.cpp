/*
 * Builds the prompt, writes it through the screen model and loops on ReadKey until an answer is
 * settled.
 */
#include "ui/prompt.h"

#include <cctype>
#include <string>

#include "ui/key_source.h"
#include "ui/screen.h"

namespace ui {

bool AskYesNo(std::string_view prompt, int column, int row, uint8_t attribute, char defaultAnswer) {
  char fallback = static_cast<char>(std::toupper(static_cast<unsigned char>(defaultAnswer)));
  // With any other default, Enter falls through to the letter test and the loop goes on waiting.
  bool hasDefault = fallback == 'Y' || fallback == 'N';
  std::string text(prompt);
  if (hasDefault) text += std::string(" [") + fallback + "] ";
  SetAttribute(attribute);
  GotoXY(column, row);
  WriteText(text);
  char answer = 0;
  while (answer == 0) {
    Key key = ReadKey();
    if (key == kKeyEnter && hasDefault) {
      answer = fallback;
    } else if (key < 256) {
      // Codes from 256 up never reach this cast, which would cut them down to an unrelated letter.
      char letter = static_cast<char>(std::toupper(key));
      if (letter == 'Y' || letter == 'N') answer = letter;
    }
  }
  WriteText(std::string(1, answer));
  return answer == 'Y';
}

}  // namespace ui
