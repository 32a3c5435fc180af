d:\qbbs\files\util 10 Utilities
d:\qbbs\files\games 20 Games_and_Fun
