// Product-structure settings of the host, kept in the setting repository "ProductStructure".
#pragma once

class KORPrdSettings {
 public:
  // 1 when part numbers are entered by hand ("IdentType" 1): new parts and products then get none of
  // their own and the user names them; 0 when the host numbers them.
  static int ManualInput();
};
