// The five-digit process number of work-file names ("tmp%05u.log"): the process id
// modulo 100000; the program claims it by creating its start-up log exclusively and
// tries the next number when that name is taken.
#pragma once

namespace dos {

unsigned process_number();
// This process's id, asked of the system once (and again in a child made by fork).
long process_id();
void set_process_number(unsigned number);
// Opens descriptors 0-2 on /dev/null when they are not open.
void ensure_standard_descriptors();
// Lets the heap keep freed memory for reuse, so that per-file buffers do not trim and
// grow it again with every area.
void keep_freed_memory();
// The DOS version the layer reports: 5.0.
constexpr unsigned kDosMajor = 5;
constexpr unsigned kDosMinor = 0;
// File sharing counts as loaded.
constexpr bool kShareLoaded = true;

}  // namespace dos
