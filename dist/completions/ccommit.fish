# fish completion for ccommit. Installed also as git-ccommit.fish, which fish's git completion
# loads for "git ccommit".
#
# ccommit's switches are single words after one hyphen (-amend, not -a -m ...); it reads no
# file or other argument, so none is offered.

for cmd in ccommit git-ccommit
    complete -c $cmd -f
    complete -c $cmd -o amend -d 覆盖上次提交信息
    complete -c $cmd -o S -d 对commit进行签名
    complete -c $cmd -o author -d 关于本软件开发者
    complete -c $cmd -o h -d 显示用法说明
end
