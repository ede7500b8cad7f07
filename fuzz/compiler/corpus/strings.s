MACRO Q { STR s; s = 'it''s |13|10'; s = "a""b"; s = -'x'; }
