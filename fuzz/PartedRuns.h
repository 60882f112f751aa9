#pragma once
// FuzzConvert's parted mode: a small input read in many parts must give what it gives read as
// one, byte for byte and message for message, whatever the reading and the form.

#include <cstdint>
#include <string_view>

namespace pathtree::fuzz {

// Reads input with the options that the bits of options pick: -d / (bit 0), -m (1), -s (2),
// --sort=name or =version (bits 3 and 4: 1 or 2; 3 adds -r to name), -z (5), --labels (6) and
// --sorted (7); in the form that shape's low three bits pick (the outline, --crlf, --tree, -J,
// -H, --codes), in 2 to 5 parts (bits 3 and 4). The converter's run with its file cut into those
// parts must be its run as one, and refuse in an outline form the first record that the
// default reading would refuse, a segment that no outline line carries; with --sorted on the window's reading, the grouped reading in
// parts of 1 to 8 bytes (bits 5 to 7) must be the same reading in one part.
void CheckPartedRuns(std::uint8_t options, std::uint8_t shape, std::string_view input);

}  // namespace pathtree::fuzz
