* Without -l only the faulty statements are printed, with the file name.
 LDQ #1
LABEL
	bogus	tab separated
