" braxo.vim -- format the current buffer with braxo.
" :Braxo replaces the buffer with the settled form (what braxo --check accepts) only when braxo
" succeeds; otherwise the buffer stays as it was and braxo's message is shown. Options may
" follow: :Braxo -I2 -C33
" The buffer goes to braxo with its own line ends and takes the ones braxo gives: DOS text
" unless braxo.toml or an option says otherwise (line-ends = "keep" keeps the buffer's).
" With  let g:braxo_format_on_save = 1  every *.slt buffer (of any case: LOGON.SLT, Menu.Slt) is formatted as it is written; one
" braxo refuses is written as it stands, with braxo's message shown.
" For SALT buffers (file type tsalt, which Vim gives *.slt files) gq formats with braxo too, the
" same way: gq over some lines formats those lines (braxo --lines) in the context of the whole
" script, and a script braxo refuses stays as it was, with braxo's message shown, never put in.
" Returns 1 when the buffer was replaced. A second argument of 1 says it runs for a save.
function! s:Braxo(args, ...) abort
  let l:on_save = a:0 > 0 && a:1
  let l:err = tempname()
  let l:name = expand('%') ==# '' ? '' : ' --stdin-name ' . shellescape(expand('%'))
  let l:eol = &l:fileformat ==# 'dos' ? "\r\n" : "\n"
  let l:out = system('braxo --quiet --settle' . l:name . ' ' . a:args . ' 2>' . shellescape(l:err),
        \ join(getline(1, '$'), l:eol) . l:eol)
  let l:status = v:shell_error
  let l:message = filereadable(l:err) ? readfile(l:err) : []
  call delete(l:err)
  if l:status != 0
    echohl ErrorMsg
    " braxo's own line says what and where; the classic message stands before it.
    let l:own = filter(copy(l:message), 'v:val =~# "^braxo: "')
    let l:shown = empty(l:own) ? filter(l:message, 'v:val !~# "^\\s*$"') : l:own
    let l:text = 'braxo failed (status ' . l:status . '): '
          \ . join(map(l:shown, 'substitute(v:val, "\\%x07", "", "g")'), ' ')
    echomsg l:text
    echohl None
    if l:on_save && has('timers')
      call timer_start(0, function('s:ShowAfterWrite', [l:text]))
    endif
    return 0
  endif
  let l:view = winsaveview()
  let l:lines = split(substitute(l:out, "\r\n", "\n", 'g'), "\n", 1)
  if len(l:lines) > 0 && l:lines[-1] ==# ''
    call remove(l:lines, -1)
  endif
  silent %delete _
  call setline(1, l:lines)
  let &l:fileformat = l:out =~# "\r\n" || l:out ==# '' ? 'dos' : 'unix'
  call winrestview(l:view)
  return 1
endfunction
" What a save that braxo refused says, shown again once the write's own message has been shown,
" so that it stays on the screen instead of giving way to "written".
function! s:ShowAfterWrite(text, timer) abort
  echohl ErrorMsg
  echo a:text
  echohl None
endfunction

command! -nargs=* Braxo call s:Braxo(<q-args>)

" gq through braxo ('formatexpr'): the whole buffer, replaced only when braxo succeeds. Text
" typed in Insert mode is left to the user: braxo does not wrap lines.
function! BraxoFormatExpr() abort
  if mode() =~# '[iR]' || v:char !=# ''
    return 0
  endif
  let l:part = v:lnum != 1 || v:count < line('$')
  call s:Braxo(l:part ? '--lines ' . v:lnum . ':' . (v:lnum + v:count - 1) : '')
  return 0
endfunction
augroup braxo
  autocmd!
  " Vim's own detection knows *.slt only; DOS names come in capitals or mixed case.
  autocmd BufNewFile,BufRead *.[sS][lL][tT] setfiletype tsalt
  autocmd FileType tsalt setlocal formatexpr=BraxoFormatExpr() formatprg=
  autocmd BufWritePre *.[sS][lL][tT] if get(g:, 'braxo_format_on_save', 0) | call s:Braxo('', 1) | endif
augroup END
" SALT buffers loaded before this file get gq through braxo too.
for s:buffer in getbufinfo({'bufloaded': 1})
  if getbufvar(s:buffer.bufnr, '&filetype') ==# 'tsalt'
    call setbufvar(s:buffer.bufnr, '&formatexpr', 'BraxoFormatExpr()')
    call setbufvar(s:buffer.bufnr, '&formatprg', '')
  endif
endfor
