// placeholder, not committed: main lacks this file
