/*
 * Maps Qt key codes and modifier names to Windows virtual-key codes and RegisterHotKey modifier
 * flags. Letters, digits and function keys go by range and the rest through a lookup table. Codes
 * and names outside them give 0 or nothing.
 */
#include "plugins/hot_key/windows/virtual_keys.h"

#include <windows.h>

namespace quillet::plugins {

namespace {

// Qt's key codes (Qt::Key), which the app sends.
constexpr std::int64_t kQtKeyA = 0x41, kQtKeyZ = 0x5a, kQtKey0 = 0x30, kQtKey9 = 0x39;
constexpr std::int64_t kQtKeyF1 = 0x01000030, kQtKeyF24 = 0x01000047;

struct KeyPair {
  std::int64_t qt;
  unsigned virtualKey;
};

// Searched in order by Qt code; two Qt codes both lead to VK_RETURN.
constexpr KeyPair kOtherKeys[] = {
    {0x20, VK_SPACE},          {0x01000000, VK_ESCAPE}, {0x01000001, VK_TAB},
    {0x01000003, VK_BACK},     {0x01000004, VK_RETURN}, {0x01000005, VK_RETURN},
    {0x01000006, VK_INSERT},   {0x01000007, VK_DELETE}, {0x01000008, VK_PAUSE},
    {0x01000009, VK_SNAPSHOT}, {0x01000010, VK_HOME},   {0x01000011, VK_END},
    {0x01000012, VK_LEFT},     {0x01000013, VK_UP},     {0x01000014, VK_RIGHT},
    {0x01000015, VK_DOWN},     {0x01000016, VK_PRIOR},  {0x01000017, VK_NEXT},
};

}  // namespace

unsigned virtualKeyForQtKey(std::int64_t qtKey) {
  // Letters and digits share their codes with the virtual keys.
  if ((qtKey >= kQtKeyA && qtKey <= kQtKeyZ) || (qtKey >= kQtKey0 && qtKey <= kQtKey9))
    return unsigned(qtKey);
  // F keys run contiguously in both sets: kQtKeyF1 + 4 gives VK_F1 + 4, the F5 key.
  if (qtKey >= kQtKeyF1 && qtKey <= kQtKeyF24) return VK_F1 + unsigned(qtKey - kQtKeyF1);
  for (const KeyPair& pair : kOtherKeys)
    if (pair.qt == qtKey) return pair.virtualKey;
  // 0 makes registerHotKey answer "unsupported_key".
  return 0;
}

std::optional<unsigned> hotKeyModifier(const std::string& name) {
  if (name == "alt") return MOD_ALT;
  if (name == "control") return MOD_CONTROL;
  if (name == "shift") return MOD_SHIFT;
  // "meta" becomes MOD_WIN, the Windows key.
  if (name == "meta") return MOD_WIN;
  return std::nullopt;
}

}  // namespace quillet::plugins
