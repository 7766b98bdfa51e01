" Vim on a terminal, as a user has it: the refused script given on the command line is written
" with :write typed, and after a moment the bottom line of the screen goes to screen.got.
let g:braxo_format_on_save = 1
execute 'source ' . $BRAXO_SOURCE . '/contrib/braxo.vim'
set modified
function! s:Probe(timer) abort
  call writefile([join(map(range(1, &columns), 'screenstring(&lines, v:val)'), '')], 'screen.got')
  qall!
endfunction
call timer_start(200, {-> feedkeys(":write\r", 't')})
call timer_start(1500, function('s:Probe'))
