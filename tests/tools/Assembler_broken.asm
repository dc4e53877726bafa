.entry pfl_Script_Add
    push.v $missing$
