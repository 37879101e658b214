// The address-book example: a random file written through FIELD, read back, sorted, written as a
// text report with PRINT # USING, shown with LINE INPUT # and followed by FILES.
#pragma once

[[noreturn]] void address_book_main();
