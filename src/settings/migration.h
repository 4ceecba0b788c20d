#pragma once

namespace kestrun {

// Merges the earlier installation's "old.ini" from the program folder into Watch.ini and
// deletes it: every user section whole, then the eight carried global keys when present. A
// Watch.ini that cannot be read is set aside first (set_aside_damaged_settings_file).
void MigrateOldSettings();

}  // namespace kestrun
